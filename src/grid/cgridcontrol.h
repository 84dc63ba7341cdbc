#pragma once
// The grid-control kit on Qt: a spreadsheet-like cell grid that the position
// grid and the totals grid derive from.
//
// Cells are addressed (column, row) from 0. Heading rows are -1 (nearest to
// the cells), -2, … above; heading columns -1, -2, … at the left. The
// heading columns are never shown here: they hold values per row that the
// program reads back (the kit keeps them in its cell store). Sizes are in
// pixels; a size of 0 hides a row, a column or a heading row.
//
// The kit keeps its own cell store: text, alignment, text style, background,
// value type and font per cell, column defaults, merges, row heights. The
// view asks the store, so data() is constant-time, and printing paints from
// the store, not from the widget.
//
// Derived classes customise the grid through the virtual notifications
// (OnGridSetup, OnGridKey, CanStartEdit, EndEdit, CellTipText, …).

#include <QColor>
#include <QFont>
#include <QString>
#include <QTableView>

#include <memory>
#include <vector>

class QAction;
class QMenu;
class QPainter;
class QPagedPaintDevice;

namespace tessaro {

// Alignment flags of a cell (combine one horizontal and one vertical).
constexpr int kAlignLeft = 1;
constexpr int kAlignRight = 2;
constexpr int kAlignCentre = 4;
constexpr int kAlignBottom = 16;
constexpr int kAlignMiddle = 32; // neither 16 nor 32: top
// Value type of a cell.
constexpr int kValueText = 0;
constexpr int kValueNumber = 2;
// Text style of a cell.
constexpr int kTextOneLine = 1;
constexpr int kTextWordWrap = 2;
// One line; on screen (not in print) an empty cell of this style shows the
// mark of a price still to be typed.
constexpr int kTextUnpriced = 3;

// The property set of one cell, read and written as a whole.
struct GridCell {
    QString strText;
    int nAlignment = kAlignLeft;
    int nValueType = kValueText;
    int nTextStyle = kTextOneLine;
    QColor crBackColour; // invalid: the grid's default (white)
    int nFont = -1;      // index in the font list; -1: the default font
};

// A font description as the settings store it (height in pixels).
struct CGridFont {
    QString strFace;
    int nHeight = 0;
    int nWeight = 400; // 400 normal, 700 bold
    bool bItalic = false;
    bool bUnderline = false;
    bool bStrikeOut = false;
};

// One printed page: the rows and columns it shows.
struct CPrintPage {
    int nFirstRow = 0;
    int nLastRow = 0;
    int nFirstColumn = 0;
    int nLastColumn = 0;
};

// A line printed between the rows of the grid without being one of them: a
// total after a chapter, a legend after the last row. It follows grid row
// nAfterRow (a row after the printed range puts it at the end). strText
// starts at the first printed column; strAmount, when not empty, stands
// right-aligned in column nAmountColumn. bTotal prints it bold under a rule.
struct CPrintNote {
    int nAfterRow = 0;
    QString strText;
    QString strAmount;
    int nAmountColumn = -1;
    bool bTotal = false;
};

class CGridModel;
class CGridRowSource;
struct CGridMerge;
class CGridHeader;
class CGridDelegate;
class CGridPrinter;

class CGridControl : public QTableView {
    Q_OBJECT

public:
    explicit CGridControl(QWidget* pParent = nullptr);
    ~CGridControl() override;

    // Creation. Both call OnGridSetup once.
    bool CreateControl(QWidget* pParent, const QRect& rect, int nId);
    // Takes over the place and size of a placeholder widget (which is hidden).
    bool AttachToDialogItem(QWidget* pPlaceholder);

    // Columns and rows.
    void SetColumnCount(int nColumns, bool bRedraw = true); // at most 32000
    int ColumnCount() const;
    int RowCount() const;
    int AddRow(); // returns the new row
    // Room for nRows more rows, so that adding them one by one does not move
    // the rows already there again and again. Changes nothing visible.
    void ReserveRows(int nRows);
    void RemoveRow(int nRow);
    void RemoveColumn(int nColumn);
    // Rows whose cells a source computes (null: the kit's own store). The
    // source's merges are painted, never kept as spans. After a change of
    // the source's rows RowSourceChanged starts the view again (at the end
    // of SetPainting(false) when painting is off); RowCellsChanged repaints
    // rows nFirst to nLast with their heights.
    void SetRowSource(const CGridRowSource* pSource);
    void RowSourceChanged();
    void RowCellsChanged(int nFirst, int nLast);
    // The rectangle in the viewport of the cells of a merge.
    QRect MergedRect(const CGridMerge& merge) const;
    // A cell of a merge reads as the merge: its rectangle, and the click on
    // it lands on its origin.
    QRect visualRect(const QModelIndex& index) const override;
    QModelIndex indexAt(const QPoint& point) const override;
    void SetHeadingRowCount(int nRows);       // 1-64
    void SetHeadingColumnCount(int nColumns); // 1-64
    int HeadingRowCount() const;

    // Sizes.
    void SetColumnWidth(int nColumn, int nWidth);
    int GetColumnWidth(int nColumn) const;
    void SetDefaultRowHeight(int nHeight); // 1-1024
    int DefaultRowHeight() const;
    void SetRowHeight(int nRow, int nHeight);
    int GetRowHeight(int nRow) const;
    void SetHeadingRowHeight(int nRow, int nHeight); // nRow -1, -2, …
    int GetHeadingRowHeight(int nRow) const;
    // Total of the heading rows, shared among them in proportion to their
    // heights (a heading row of height 0 stays hidden).
    void SetHeadingHeight(int nHeight);
    int HeadingHeight() const;
    void SetHeadingWidth(int nWidth); // total of the heading columns (never shown)

    // Cells; heading rows and heading columns are addressed with negative numbers.
    void PutText(int nColumn, int nRow, const QString& strText);
    QString GetText(int nColumn, int nRow) const;
    void PutBackColour(int nColumn, int nRow, const QColor& crColour);
    void PutAlignment(int nColumn, int nRow, int nAlignment);
    void PutTextStyle(int nColumn, int nRow, int nTextStyle);
    void ReadCell(int nColumn, int nRow, GridCell& cell) const;
    void WriteCell(int nColumn, int nRow, const GridCell& cell);
    // Defaults of the cells of a column that have no value of their own.
    void ReadColumnDefault(int nColumn, GridCell& cell) const;
    void WriteColumnDefault(int nColumn, const GridCell& cell);

    // Merges: one cell drawn from the origin (nColumn1, nRow1).
    // Off at first; MergeCells does nothing while it is off. A merge
    // replaces the merges it overlaps; merging a single cell undoes them.
    void AllowMerging(bool bAllow);
    void MergeCells(int nColumn1, int nRow1, int nColumn2, int nRow2);
    // Moves (nColumn, nRow) to the origin of its merge; returns 0.
    int MergeOrigin(int& nColumn, int& nRow) const;

    // Fonts: an index into the grid's font list; an identical font is reused.
    int RegisterFont(const QString& strFace, int nHeight, int nWeight);
    int RegisterFontEx(const CGridFont& font);
    QFont FontAt(int nIndex) const;
    CGridFont FontDescriptionAt(int nIndex) const;
    void SetDefaultFont(int nIndex);
    int DefaultFontIndex() const;

    // Flags.
    void SetMultipleSelection(bool bAllow);
    void AllowTextSpill(bool bAllow); // kept only: text always stays in its cell
    void AllowPopupMenu(bool bAllow);
    void ShowCellTips(bool bShow);
    void ShowScrollTips(bool bShow);
    // The popup menu that OnPopupMenu fills; it is cleared before each use.
    QMenu* PopupMenu();
    void ClearPopupMenu();

    // Current cell, editing and painting.
    int CurrentColumn() const;
    int CurrentRow() const;
    void MoveToRow(int nRow); // same column
    void MoveTo(int nColumn, int nRow);
    // Edits the current cell if CanStartEdit allows; a key other than 0 is typed into it.
    // nKey is a character code: 0 opens the editor with the cell's text
    // selected (typing replaces it); 13 (carriage return, as F2 passes it) or
    // any other code below 32 opens it with the caret after the text; a code
    // of 32 or more is typed into it through FilterEditChar, replacing the text.
    void BeginEdit(int nKey);
    bool IsEditing() const;
    // Ends an edit in progress as a move of the focus elsewhere does: the
    // typed text goes to EndEdit, and the editor closes.
    void EndEditing();
    // The open in-place editor (a QLineEdit), or nullptr.
    QWidget* EditorWidget() const;
    // false holds back RepaintAll and view updates; the view then sees no
    // row or column change until painting is on again (one model reset).
    // Not counted: one true ends any number of false.
    void SetPainting(bool bPaint);
    void RepaintAll();
    void RepaintCell(int nColumn, int nRow);

    // Printing. Options: 1 headings on each page (0/1); 3-6 left, top,
    // right, bottom margin in millimetres.
    void SetPrintOption(int nOption, int nValue);
    int PrintOption(int nOption) const;
    // Lays out the cells (c1, r1)-(c2, r2) on pages of the device; returns
    // the page count.
    int PreparePrint(QPagedPaintDevice* pDevice, int nColumn1, int nRow1, int nColumn2, int nRow2);
    // Paints page nPage (from 1) with the painter, which is active on the device.
    void PrintOnePage(QPainter& painter, int nPage);
    const std::vector<CPrintPage>& PrintPages() const;
    // The notes printed between the rows by the next PreparePrint; they stay
    // until replaced.
    void SetPrintNotes(std::vector<CPrintNote> listNotes);

    // Page breaking without a device: rows (with their heights) go to a page
    // until the next one does not fit in nPageHeight (less nHeadingHeight on
    // every page when headings repeat); a row taller than a page gets a page
    // of its own; rows of height 0 never start a page; a merge that spans
    // rows is kept on one page when it fits on one. Returns the first and
    // last row of each page.
    static std::vector<std::pair<int, int>>
    ComputePageBreaks(const std::vector<int>& listRowHeights,
                      const std::vector<std::pair<int, int>>& listRowSpans, int nPageHeight,
                      int nHeadingHeight);

    // The tip text that a tooltip event at a point of the viewport shows
    // (CellTipText, line breaks made); empty when none is shown.
    QString CellTipAt(const QPoint& ptViewport);
    // Typing on the grid goes to OnGridChar and the editor, never to the
    // view's search by first letters.
    void keyboardSearch(const QString&) override {}

protected:
    // Notifications, overridden by derived grids.
    virtual void OnGridSetup() {}
    virtual void OnColumnResizing(int nColumn, int* pWidth);
    // Non-zero: the key was handled. *pKey is a Qt::Key; bProcess is true on key press.
    // Every key pressed on the grid while no editor is open comes here
    // first (presses only, so bProcess is always true). A key changed in
    // *pKey and not handled is handled by the kit as the changed key.
    virtual int OnGridKey(unsigned* pKey, bool bProcess);
    // A printable character typed on the grid (not handled by OnGridKey):
    // *pChar is its Unicode code point, 32 or more; keys with Ctrl or Meta
    // are no characters. Not handled (0), the kit calls BeginEdit(*pChar).
    virtual int OnGridChar(unsigned* pChar, bool bProcess);
    // Non-zero allows editing the cell.
    virtual int CanStartEdit(int nColumn, int nRow);
    // 0 drops the typed character; *pChar may be changed.
    // *pChar is a Unicode code point; control characters come too (Backspace
    // as 8), but not Delete, the keys that end an edit, or keys with Ctrl.
    virtual int FilterEditChar(int nColumn, int nRow, unsigned* pChar);
    // Non-zero accepts: the editor closes and, unless cancelled, the text enters the cell.
    virtual int EndEdit(int nColumn, int nRow, const QString& strText, bool bCancelled);
    // After Tab, Enter, Up, Down or F2 ended an edit: non-zero edits (*pNextColumn, *pNextRow).
    // Called once the editor is closed and the text is in the cell. The
    // next cell given is the same column in the next shown row below (Enter,
    // Down, Tab) or above (Up, Shift+Tab), the same cell for F2.
    virtual int ContinueEdit(int nColumn, int nRow, int* pNextColumn, int* pNextRow);
    virtual void OnPopupCommand(int nColumn, int nRow, int nSection, int nId);
    // Non-zero shows the popup menu. Section 1: cells.
    // Also 2: a heading cell, 0: the grid outside any cell (column and row
    // -1). The menu is emptied before section 1 only; for the others it
    // keeps the items of its last build. Items carry their id (> 999) in
    // QAction::data().
    virtual int OnPopupMenu(int nColumn, int nRow, int nSection);
    // Non-zero shows *pText as the tip of the cell; "\r\n" and "\n\r" break lines.
    virtual int CellTipText(int nColumn, int nRow, int nSection, QString* pText);
    virtual int ScrollTipText(int nRow, QString* pText);
    // Draws the frame of the current cell; the default draws a thin dark frame.
    virtual void DrawFocusFrame(QPainter& painter, const QRect& rect);
    // Runs the popup menu at a global position and returns the chosen
    // action or nullptr; tests replace it so that no menu blocks them.
    virtual QAction* ExecPopupMenu(QMenu* pMenu, const QPoint& ptGlobal);

    // Qt plumbing.
    void keyPressEvent(QKeyEvent* pEvent) override;
    // Arrow keys pass over a source's merged cells as over a span.
    QModelIndex moveCursor(CursorAction eAction, Qt::KeyboardModifiers modifiers) override;
    bool viewportEvent(QEvent* pEvent) override;
    void contextMenuEvent(QContextMenuEvent* pEvent) override;
    void paintEvent(QPaintEvent* pEvent) override;

private:
    friend class CGridDelegate;
    // The view's own editor paths end in the delegate's editing flow.
    void commitData(QWidget* pEditor) override;
    void closeEditor(QWidget* pEditor, QAbstractItemDelegate::EndEditHint hint) override;
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override;
    bool OpenEditor(const QModelIndex& index);
    void CloseEditorWidget(QWidget* pEditor);

    // Keeping the view in step with the store.
    bool ViewInSync() const;
    void ApplyColumnWidth(int nColumn);
    void ApplyRowHeight(int nRow);
    void ApplyAllSizes();
    void ApplyHeadings();
    void SyncSpans();
    void OnSectionResized(int nColumn, int nNewSize);
    void OnScrolled();
    QString WithLineBreaks(const QString& strText) const;

    CGridModel* m_pModel;
    CGridHeader* m_pHeader;
    CGridDelegate* m_pDelegate;
    std::unique_ptr<CGridPrinter> m_pPrinter;
    QMenu* m_pPopupMenu = nullptr;
    int m_nDefaultFont = -1;
    int m_nPendingColumn = -1; // current cell set while the view is out of step
    int m_nPendingRow = -1;
    bool m_bPainting = true;
    bool m_bAllowMerging = false;
    bool m_bTextSpill = false;
    bool m_bPopupMenu = false;
    bool m_bCellTips = false;
    bool m_bScrollTips = false;
    bool m_bSettingSize = false; // sizes set by the grid, not dragged by the user
    bool m_bSpansDirty = false;
};

} // namespace tessaro
