#pragma once
// Cell painting and the in-place editor of the grid-control kit.
//
// PaintCell draws one cell from its property set; the view, the heading
// rows and the printer all use it, so a cell looks the same everywhere.
//
// The editor is a QLineEdit over the cell being edited. The grid drives its
// whole life: BeginEdit opens it (after CanStartEdit), every typed character
// passes FilterEditChar, Enter, Tab, Shift+Tab, Up, Down and F2 end the edit
// through EndEdit and then ContinueEdit, Escape cancels through EndEdit.
// When the view itself ends the edit (the focus went elsewhere, the current
// cell moved under the mouse) EndEdit is asked too, but the editor closes
// whatever it answers. The view's own commit path is never used: the grid
// writes an accepted text into its store itself.

#include "grid/cgridcontrol.h"

#include <QLineEdit>
#include <QPointer>
#include <QStyledItemDelegate>

class QKeyEvent;

namespace tessaro {

class CGridModel;

class CGridDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    CGridDelegate(CGridControl* pGrid, CGridModel* pStore);

    // Background, then the text with the cell's alignment, style and font,
    // clipped to the rectangle.
    static void PaintCell(QPainter& painter, const QRect& rect, const GridCell& cell,
                          const QFont& font, const QColor& crDefaultBack);
    // The on-screen mark of an empty cell of style kTextUnpriced.
    static void PaintUnpricedMark(QPainter& painter, const QRect& rect, const QFont& font);
    static int TextFlags(const GridCell& cell);
    // What a cell shows in rectText: the text of a one-line number cell that
    // does not fit in the font is shown whole in a smaller one (font is
    // changed then) or as "###", never cut; any other text as it is.
    static QString FitNumber(QPainter& painter, const QRect& rectText, const GridCell& cell,
                             QFont& font);

    void paint(QPainter* pPainter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* pParent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget*, const QModelIndex&) const override {}
    void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override {}
    void updateEditorGeometry(QWidget* pEditor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

    // Opens the editor on a cell; see CGridControl::BeginEdit for nKey.
    bool Begin(int nColumn, int nRow, unsigned nKey);
    bool IsEditing() const { return !m_pEditor.isNull(); }
    QLineEdit* Editor() const { return m_pEditor.data(); }
    // Before the grid's shape changes: EndEdit as cancelled, then the editor
    // closes whatever the answer.
    void CancelForShapeChange();
    // The view closes an editor on its own.
    void ViewClosesEditor(QWidget* pEditor);
    // The grid goes away: the editor is dropped without any notification.
    void Abandon();

protected:
    bool eventFilter(QObject* pObject, QEvent* pEvent) override;

private:
    static bool IsEndingKey(int nKey);
    bool HandleKey(QKeyEvent* pEvent);
    void Type(unsigned nChar);
    int AskEndEdit(bool bCancelled);
    void Finish(int nKey);
    void Cancel();
    void Close();

    void PaintSourceCell(QPainter& painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const;

    CGridControl* m_pGrid;
    CGridModel* m_pStore;
    QPointer<QLineEdit> m_pEditor;
    int m_nColumn = -1;
    int m_nRow = -1;
    bool m_bEnding = false;  // EndEdit is running
    bool m_bClosing = false; // the editor is being closed by us
};

} // namespace tessaro
