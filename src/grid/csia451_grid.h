#pragma once
// The position grid of the main window: every position of the bill of
// quantities as a block of rows with its number, text, hierarchy codes,
// quantity, unit, unit price and amount.
//
// The grid reads the store it is given (it owns no position data) and writes
// only the row fields of the positions and, when a price is edited, the
// prices of their quantity lines.

#include "docview/ctessarodoc.h"
#include "grid/cbillrows.h"
#include "grid/cgridcontrol.h"
#include "sia451/clineprices.h"
#include "sia451/csiastore.h"
#include "sia451/cuserinteraction.h"

#include <QFont>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class QSettings;

namespace tessaro {

class CSIA451_Grid : public CGridControl {
    Q_OBJECT

public:
    // Shows the document's store; prices change through the document.
    explicit CSIA451_Grid(CTessaroDoc& doc, QWidget* pParent = nullptr);
    // Writes the view options once more.
    ~CSIA451_Grid() override;

    // The settings that hold the view options ("View Settings"); without
    // them the options live only as long as the grid.
    void SetSettings(QSettings* pSettings) { m_pSettings = pSettings; }
    void LoadViewSettings();
    void SaveViewSettings();
    // The "Font" value: "height,weight,italic,underline,strikeout,face".
    static QString FormatFontSetting(const CGridFont& font);
    // Reads a "Font" value as it was written; missing numbers are 0 and the
    // face name is whatever is left after the fifth comma.
    static CGridFont ParseFontSetting(const QString& strValue);
    // A stored font that the grid can use: a height, weight or face name
    // that would make the grid unreadable is replaced by the default's.
    CGridFont UsableFont(CGridFont font) const;
    // Multiply, then divide, rounded to the nearest integer (halves away
    // from zero); -1 when nDenominator is 0.
    static int MulDiv(int nNumber, int nNumerator, int nDenominator);
    // Vertical pixels per inch of the grid's screen.
    int ScreenDpi() const;
    // The default font's height: Arial 11 points on this screen.
    int DefaultFontHeight() const;

    // Removes all rows and columns and lays out the columns, headings,
    // hierarchy labels, font, row height and widths for the store's
    // catalogues. Leaves the grid without rows.
    void LayoutColumns();
    // The column layout, then the rows of every position in display order.
    void RebuildGrid();
    // Shows no rows until the next rebuild: called before the store's
    // positions go or change in number, so that nothing is read from them.
    void ForgetRows();
    // The rows of every position again for the current options.
    void RefreshRows();
    // Unit column width from the option: the measured width or 0.
    void ApplyUnitColumnWidth();
    // Wide (about 60 characters) or normal text area; sets m_b60CharText.
    void SetWideTextArea(bool bWide);

    // A number cell read back as the number it shows.
    double ReadNumberCell(int nColumn, int nRow) const;
    // The rows of the bill (the grid's model reads its cells from them).
    const CBillRows& Rows() const { return m_rows; }
    // A position's header row, first quantity row (-1 without lines) and
    // last row before its separator; -1 for a position not shown.
    int FirstRowOf(const CSiaPosition& position) const { return m_rows.FirstRow(position); }
    int FirstQuantityRowOf(const CSiaPosition& position) const {
        return m_rows.FirstQuantityRow(position);
    }
    int LastRowOf(const CSiaPosition& position) const { return m_rows.LastRow(position); }

    CSiaStore& Store() { return m_store; }

    QFont m_pFont; // the grid's current font, used for all text measuring
    int m_nColMarker = -1;
    int m_nColPosition = -1;
    int m_nColBlockNo = -1;
    int m_nColFirstHierarchy = -1;
    int m_nColQuantity = -1;
    int m_nColUnit = -1;
    int m_nColPrice = -1;
    int m_nColAmount = -1;
    int m_nUnitColumnWidth = 0;
    int m_nRowHeight = 0;
    // View options.
    int m_nTextArt = 1;
    int m_bShowUnitColumn = 1;
    int m_bShowQuantityLines = 1;
    int m_bShowHierarchy = 1;
    int m_b60CharText = 0;
    int m_bGreyInputColumn = 0;
    int m_nFontIndex = -1;

    // What the view hands in: the context menu runs the view's option
    // commands by their ids.
    std::function<void(int nCommand)> m_fnViewCommand;
    // Told every so often how many positions of how many a rebuild or a
    // refresh of the rows has done, so that the window can show progress.
    std::function<void(long long nDone, long long nTotal)> m_fnProgress;
    // Told a short note for the status bar, such as how a typed price was
    // rounded to the cent.
    std::function<void(const QString& strNote)> m_fnNote;
    // Told a position whose price cell's tooltip is shown: a line of its
    // own to add (the price library's price of the position), or empty.
    std::function<QString(const CSiaPosition& position)> m_fnPriceTip;
    // Where a typed price that is refused is explained (with a beep); the
    // caller owns it. Without one a refusal only beeps.
    void SetUserInteraction(CUserInteraction* pUi) { m_pUi = pUi; }

    // A row shows a quantity whose price can be typed.
    bool IsEditableRow(int nRow) const;
    // A shown row whose price can be typed and has none yet.
    bool IsUnpricedRow(int nRow) const;
    // The next (or previous) such row after nFrom, round the end of the
    // grid; -1 when every line has its price.
    int FindUnpricedRow(int nFrom, bool bForward) const;
    // Moves to the price cell of that row; false (nothing moves) when every
    // line has its price.
    bool GoToUnpricedRow(bool bForward);
    // The next (or previous) shown row with a price to type after nRow,
    // round the end of the grid; nRow when there is none.
    int NextPriceRow(int nRow, bool bForward) const;
    // The position whose rows (or the space below them) hold the row, or null.
    const CSiaPosition* PositionOfRow(int nRow) const;
    // Moves to the cell and scrolls so that its position's first row, with
    // the number and the text, is in view too where the cell still is.
    void GoToCell(int nColumn, int nRow);

    // Prices change in steps the user can undo (a typed or deleted price,
    // a paste), as one step of the document named strName; when no price
    // changes the cells show the prices as stored again.
    void ChangePrices(const QString& strName, const std::vector<CLinePrice>& listPrices);
    // The rows of the changed lines show their new prices; with bShow the
    // grid moves to the first.
    void OnPricesChanged(const std::vector<CLinePrice>& listPrices, bool bShow);
    // The row that shows the price of a line of the position.
    int RowOfLine(const CSiaPosition& position, const CSiaQuantityLine& line) const;

    // The clipboard. The rows selected (or the current row) as tab-separated
    // lines: key, title, kind, quantity, unit, price, amount, numbers with
    // a decimal point and without thousands separators, so that a
    // spreadsheet takes them as numbers.
    std::vector<int> SelectedRows() const;
    QString RowsAsText(const std::vector<int>& listRows);
    void CopySelection();
    // Whether the current cell is a price that can be typed.
    bool CanPastePrices() const;
    // Pastes prices as one step. Rows with position numbers (as copied
    // from a bill) go to the price rows of those positions, in order; other
    // text is a column of a spreadsheet that goes into the price cells from
    // the current row on, skipping rows without one. Of several columns the
    // one that holds only prices is taken; where that cannot be told, a
    // position is not in the bill or shows another number of price rows, or
    // a value is not a price, nothing changes and the user is told; false
    // then. A position number is never read as a price. Empty values take
    // the price away.
    bool PastePrices(const QString& strText);
    void PasteFromClipboard();
    // The note of a typed price with more decimals than cents, as it was
    // rounded ("0.125 → 0.13"); empty when nothing was rounded away.
    static QString RoundingNote(const std::string& strTyped, long long nCents);

    // The grid's notifications, public so that the view and tests can run them.
    int OnGridKey(unsigned* pKey, bool bProcess) override;
    int OnGridChar(unsigned* pChar, bool bProcess) override;
    int CanStartEdit(int nColumn, int nRow) override;
    int EndEdit(int nColumn, int nRow, const QString& strText, bool bCancelled) override;
    int ContinueEdit(int nColumn, int nRow, int* pNextColumn, int* pNextRow) override;
    int OnPopupMenu(int nColumn, int nRow, int nSection) override;
    void OnPopupCommand(int nColumn, int nRow, int nSection, int nId) override;
    int CellTipText(int nColumn, int nRow, int nSection, QString* pText) override;
    int ScrollTipText(int nRow, QString* pText) override;

protected:
    void OnGridSetup() override;
    void OnColumnResizing(int nColumn, int* pWidth) override;
    void DrawFocusFrame(QPainter& painter, const QRect& rect) override;

private:
    // The widths of the hierarchy columns for a normal or wide text area.
    void ApplyTextAreaWidths(bool bWide);
    int TextWidth(const QString& strText) const;
    int LineHeight() const;

    // The position that the row belongs to and, for a row showing a price,
    // the quantity lines whose price it shows: the line of a quantity row,
    // or every line of a position row that stands for all of them. Found
    // from the row's place among its position's rows, never from a cell.
    CSiaPosition* MutablePositionOfRow(int nRow) const;
    std::vector<CSiaQuantityLine*> LinesOfRow(int nRow) const;
    // Takes the price off the lines of a row (the Delete key).
    void ClearPrice(int nRow);
    // The prices that give the lines of a row this price (or none).
    std::vector<CLinePrice> PricesOfRow(int nRow, std::optional<long long> nCents) const;
    // The price and amount cells of a position's rows from its lines.
    void RefreshPriceCells(CSiaPosition& position);
    // The same for each position of those lines, once.
    void RefreshPriceCellsOf(const std::vector<CLinePrice>& listPrices);
    void Merge(int nColumn1, int nRow1, int nColumn2, int nRow2);
    // A message for the user through the interaction, or only a beep.
    void TellUser(const std::string& strText, bool bBeep);
    // The edits that give the row the pasted value (line nLine of the
    // clipboard); nothing, and the user told why, when it is no price. The
    // first rounding note goes to *pRounded.
    std::optional<std::vector<CLinePrice>> PasteEdits(int nRow, const QString& strValue,
                                                      qsizetype nLine, QString* pRounded);
    bool PasteByKey(const std::vector<QStringList>& listTable);
    // Where the cursor is, held across a refill of the rows: its column, the
    // position and the quantity line of a price row.
    struct CPlace {
        const CSiaPosition* pPosition = nullptr;
        const CSiaQuantityLine* pLine = nullptr;
        int nColumn = -1;
    };
    CPlace CurrentPlace();
    // The cursor back on that place (or the nearest row of it shown), in view.
    void RestorePlace(const CPlace& place);
    CBillColumns BillColumns() const;
    CBillLook BillLook() const;
    // The heading row of the hierarchy labels shows with the quantity lines.
    void ApplyHeadingRows();

    CTessaroDoc& m_doc;
    CSiaStore& m_store;
    CUserInteraction* m_pUi = nullptr;
    QSettings* m_pSettings = nullptr;
    bool m_bHasDefaultFont = false;
    int m_nBoldFont = -1;
    CBillRows m_rows;
};

} // namespace tessaro
