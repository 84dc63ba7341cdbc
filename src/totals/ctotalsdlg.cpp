/*
 * Shows the chapter totals in a grid inside a modal dialog, adds the grand total and the steps to
 * the offer sum below them, and prints the same grid. The constructor places the controls, gives
 * the grid its heading and font, attaches it and then fills it. Printing goes from OnPrint through
 * the print dialog to PrintTotals, which prepares the pages before it draws them one by one. The
 * store is held by reference and must outlive the dialog.
 */
#include "totals/ctotalsdlg.h"

#include "grid/cpageheader.h"
#include "grid/cresourcetext.h"
#include "res/cresourceids.h"
#include "res/cresourcetable.h"
#include "sia451/cnumberformat.h"
#include "totals/coffersum.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>

namespace tessaro {

namespace {

constexpr int kMinimumColumnWidth = 10;

// Dialog units of the dialog's font: a quarter of the average character
// width across, an eighth of the character height down.
class CDialogUnits {
public:
    // The 52 letters give the average width, rounded to the nearest pixel: a width of 390 is 15
    // after the division by 26, 16 with the one added, and 8 after halving, for an average of 7.5.
    explicit CDialogUnits(const QFont& font) {
        const QFontMetrics metrics(font);
        m_nBaseX = (metrics.horizontalAdvance(
                        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) /
                        26 +
                    1) /
                   2;
        m_nBaseY = metrics.height();
    }
    QRect Rect(int x, int y, int cx, int cy) const { return QRect(X(x), Y(y), X(cx), Y(cy)); }
    // Multiplied before it is divided, so the fraction is lost only once: 50 units at a base of 7
    // are 350 / 4 = 87 pixels.
    int X(int n) const { return n * m_nBaseX / 4; }
    int Y(int n) const { return n * m_nBaseY / 8; }

private:
    int m_nBaseX;
    int m_nBaseY;
};

} // namespace

// ---------------------------------------------------------------------------
// The grid

void CTotalsGrid::OnGridSetup() {
    // Needs m_fontMeasure and m_strHeading0, which the dialog sets before it attaches the grid.
    SetPrintOption(1, 1);
    // The loop also covers option 4, so the value of its own has to be set after it.
    for (int nOption = 3; nOption <= 6; ++nOption)
        SetPrintOption(nOption, 10);
    // Room above the list for the title and the page header.
    SetPrintOption(4, 25);
    AllowTextSpill(false);

    const int nFont = RegisterFontEx(m_fontMeasure);
    const int nHeight = m_fontMeasure.nHeight;
    SetDefaultRowHeight(nHeight + 2);
    SetDefaultFont(nFont);

    SetColumnCount(3, true);
    SetMultipleSelection(false);
    AllowMerging(false);
    SetHeadingWidth(0);
    SetHeadingRowCount(1);
    SetHeadingHeight(nHeight + 2);

    // The cell is read first and written back whole, so that only its alignment and text change.
    // Row -1 is the heading row.
    auto heading = [this](int nColumn, const QString& strText, int nAlignment) {
        GridCell cell;
        ReadCell(nColumn, -1, cell);
        cell.nAlignment = nAlignment;
        cell.strText = strText;
        WriteCell(nColumn, -1, cell);
    };
    heading(0, m_strHeading0, kAlignLeft);
    heading(1, ResourceText(kIdHeadingDesignation), kAlignLeft);
    heading(2, ResourceText(kIdHeadingAmount), kAlignRight);

    // The three columns share the window's width in the proportions of
    // their sample texts.
    const QFontMetrics metrics(FontAt(nFont));
    const double w0 = metrics.horizontalAdvance(QStringLiteral(":XXXXXXXX"));
    const double w1 = metrics.horizontalAdvance(QString(35, 'X'));
    const double w2 = metrics.horizontalAdvance(QStringLiteral("9'999'999.99xxx"));
    const int nWidth = width();
    // The casts cut off fractions, and the last column takes up what is left. With samples of 60,
    // 300 and 90 and a width of 500, the first two get 66 and 333, and the third 101, less the 2
    // pixels taken off below.
    const double f = nWidth / (w0 + w1 + w2);
    const int c0 = static_cast<int>(w0 * f);
    const int c1 = static_cast<int>(w1 * f);
    int c2 = static_cast<int>(w2 * f);
    if (c0 + c1 + c2 != nWidth)
        c2 = nWidth - c0 - c1;
    c2 -= 2;
    SetColumnWidth(0, c0);
    SetColumnWidth(1, c1);
    SetColumnWidth(2, c2);

    // The rows added later set only their text, so the alignment is settled here per column.
    for (int nColumn = 0; nColumn < 3; ++nColumn) {
        GridCell cell;
        ReadColumnDefault(nColumn, cell);
        cell.nAlignment = nColumn == 2 ? kAlignRight : kAlignLeft;
        WriteColumnDefault(nColumn, cell);
    }
}

// The width is changed in place through the pointer, which keeps a column from being dragged until
// it vanishes.
void CTotalsGrid::OnColumnResizing(int /*nColumn*/, int* pWidth) {
    if (*pWidth < kMinimumColumnWidth)
        *pWidth = kMinimumColumnWidth;
}

// A chapter whose amount is 0 still gets its row, with an empty amount cell.
void CTotalsGrid::AddTotalsRow(const CTotalsEntry& entry) {
    const int nRow = AddRow();
    PutText(0, nRow, QString::fromStdString(entry.m_strKey));
    PutText(1, nRow, QString::fromStdString(entry.m_strDesignation));
    PutText(2, nRow, QString::fromStdString(CTotals::AmountText(entry.m_nAmountCents)));
}

// ---------------------------------------------------------------------------
// The dialog

CTotalsDlg::CTotalsDlg(const CSiaStore& store, const CGridFont& font, CUserInteraction& ui,
                       QWidget* pParent)
    : QDialog(pParent), m_store(store), m_ui(ui), m_pPlaceholder(new QWidget(this)),
      m_pClose(new QPushButton(ResourceText(kIdTotalsClose), this)),
      m_pPrint(new QPushButton(ResourceText(kIdTotalsPrint), this)) {
    setWindowTitle(ResourceText(kIdTotalsTitle));
    setModal(true);
    // this-> is needed: the parameter font, meant for the grid, hides the dialog's own font().
    const CDialogUnits units(this->font());
    setFixedSize(units.X(354), units.Y(225));
    m_pClose->setGeometry(units.Rect(298, 6, 50, 14));
    m_pPrint->setGeometry(units.Rect(298, 25, 50, 14));
    m_pPlaceholder->setGeometry(units.Rect(5, 5, 285, 215));
    m_pClose->setDefault(true);
    connect(m_pClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_pPrint, &QPushButton::clicked, this, &CTotalsDlg::OnPrint);

    m_grid.m_strHeading0 = QString::fromStdString(store.m_catalogues.m_strCatalogueLabel);
    m_grid.m_fontMeasure = font;
    // Heading and font must be set by now, and the placeholder must have its geometry, because the
    // column widths are shared out from the grid's width.
    m_grid.AttachToDialogItem(m_pPlaceholder);
    FillTotals();

    // The printer is passed by reference, so what the user chooses is set on the very printer
    // OnPrint goes on to use. Anything but accepting the dialog counts as cancelling.
    m_fnPrintDialog = [this](QPrinter& printer) {
        QPrintDialog dialog(&printer, this);
        dialog.setOptions(QAbstractPrintDialog::PrintToFile |
                          QAbstractPrintDialog::PrintCollateCopies |
                          QAbstractPrintDialog::PrintShowPageSize);
        return dialog.exec() == QDialog::Accepted;
    };
}

// Appends to the grid without emptying it, so it is meant to run once, from the constructor.
// Painting stays off until the last line, which every path must reach.
void CTotalsDlg::FillTotals() {
    m_grid.SetPainting(false);
    long long nTotal = 0;
    for (const CTotalsEntry& entry : CTotals::FillTotals(m_store)) {
        m_grid.AddTotalsRow(entry);
        nTotal = AddCents(nTotal, entry.m_nAmountCents);
    }
    // Below the chapters, the sum of their amounts: the offer's total.
    const int nRow = m_grid.AddRow();
    m_grid.PutText(0, nRow, ResourceText(kIdGrandTotal));
    m_grid.PutText(2, nRow, QString::fromStdString(CTotals::GrandTotalText(nTotal)));
    m_nGrandTotalCents = nTotal;
    // Then, after a row of space, each step from that total through the
    // conditions to the offer sum; the total itself is the row above.
    if (!m_store.m_listConditions.empty()) {
        // Computed from the total just shown, so the steps continue from exactly the row above.
        const COfferSum sum =
            COfferCalculator::Compute(nTotal, m_store.m_listConditions, m_store.m_bRoundTo5Rappen);
        m_grid.AddRow();
        for (const COfferStep& step : sum.listSteps) {
            if (step.eKind == EOfferStepKind::Gross)
                continue;
            const int nStepRow = m_grid.AddRow();
            m_grid.PutText(1, nStepRow,
                           QString::fromStdString(
                               COfferCalculator::StepText(step, m_store.m_listConditions, sum)));
            // GrandTotalText rather than AmountText, so that a step of zero shows 0.00 and not an
            // empty cell.
            m_grid.PutText(2, nStepRow,
                           QString::fromStdString(CTotals::GrandTotalText(step.nAmountCents)));
        }
    }
    m_grid.SetPainting(true);
}

void CTotalsDlg::OnPrint() {
    CWaitCursor wait(m_ui);
    QPrinter printer(QPrinter::HighResolution);
    // With no function set, or when the user cancels, nothing is printed and no message appears.
    if (!m_fnPrintDialog || !m_fnPrintDialog(printer))
        return;
    PrintTotals(printer);
}

// Covers the grid from its first to its last row and column, so the offer steps are printed too.
// It must run before PrintTotalsPage, which draws one of the pages laid out here.
int CTotalsDlg::PrepareTotalsPages(QPagedPaintDevice* pDevice) {
    return m_grid.PreparePrint(pDevice, 0, 0, m_grid.ColumnCount() - 1, m_grid.RowCount() - 1);
}

void CTotalsDlg::PrintTotalsPage(QPainter& painter, const QRect& rectPage, int nPage, int nPages) {
    PrintPageHeader(painter, rectPage, nPage, nPages);
    m_grid.PrintOnePage(painter, nPage);
}

// Returns false, after a message, when the printer or a later page cannot be started. The page
// count is needed up front because the header of each page shows it.
bool CTotalsDlg::PrintTotals(QPrinter& printer) {
    const int nPages = PrepareTotalsPages(&printer);
    printer.setDocName(ResourceText(kIdTotalsTitle));
    QPainter painter;
    if (!painter.begin(&printer)) {
        m_ui.Message(CResourceTable::Text(kIdPrinterNotStarted), false);
        return false;
    }
    bool bPrinted = true;
    for (int nPage = 1; nPage <= nPages; ++nPage) {
        // begin() has already opened the first page, so three pages need two calls of newPage().
        if (nPage > 1 && !printer.newPage()) {
            m_ui.Message(CResourceTable::Text(kIdPageNotStarted), false);
            // The job is given up, but the loop is left by break, so painter.end() still runs.
            printer.abort();
            bPrinted = false;
            break;
        }
        PrintTotalsPage(painter, QRect(0, 0, printer.width(), printer.height()), nPage, nPages);
    }
    painter.end();
    return bPrinted;
}

void CTotalsDlg::PrintPageHeader(QPainter& painter, const QRect& rectPage, int nPage, int nPages) {
    // The title in bold, and below it the line every printed page has.
    painter.save();
    // The bold font and the pen are set between save() and restore(), so they do not carry over to
    // the page header line and the grid.
    QFont fontTitle = painter.font();
    fontTitle.setBold(true);
    painter.setFont(fontTitle);
    painter.setPen(Qt::black);
    painter.drawText(rectPage, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                     ResourceText(kIdTotalsTitle));
    // Taken from the title's font, as the painter has its former font back after restore(). The
    // header line starts one and a half title lines down: 60 for a spacing of 40.
    const int nLine = QFontMetrics(fontTitle).lineSpacing();
    painter.restore();
    DrawPageHeader(painter, rectPage.adjusted(0, nLine * 3 / 2, 0, 0),
                   QString::fromStdString(m_store.m_strProjectTitle), nPage, nPages);
}

} // namespace tessaro
