// Printing of the bill of quantities: the print loop, the page header with
// the date, the project and the page number, the preview and the printer
// setup.

#include "docview/cprintpreviewdlg.h"
#include "docview/csia451_view.h"
#include "grid/cpageheader.h"
#include "grid/cresourcetext.h"
#include "res/cresourceids.h"
#include "res/cresourcetable.h"
#include "sia451/cnumberformat.h"
#include "totals/ctotals.h"

#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>

#include <algorithm>

namespace tessaro {

namespace {

// Short runs finish before a progress window would appear.
constexpr int kProgressDelayMs = 1500;

// The chapter of a position key: "211" of "211 113.100".
std::string ChapterOfKey(const std::string& strKey) {
    // A key without a blank comes back whole: find then gives npos, and substr takes everything up
    // to the end.
    return strKey.substr(0, strKey.find(' '));
}

// A title of two lines on one: a word hyphenated at the break is closed up.
std::string OneLine(std::string strTitle) {
    for (size_t nBreak = strTitle.find('\n'); nBreak != std::string::npos;
         nBreak = strTitle.find('\n', nBreak)) {
        size_t nStart = nBreak;
        // Blanks before the break are passed over first, so that the hyphen test sees the last
        // character of the word and the blanks go with the break.
        while (nStart > 0 && strTitle[nStart - 1] == ' ')
            --nStart;
        const bool bHyphen = nStart > 0 && strTitle[nStart - 1] == '-';
        // "Erd- \narbeiten" has its break at 5 and nStart at 4 with the hyphen before it, so the
        // three characters from 3 on go and "Erdarbeiten" is left. "Beton \nund Stahl" has no
        // hyphen: blank and break become one blank.
        strTitle.replace(bHyphen ? nStart - 1 : nStart,
                         nBreak + 1 - (bHyphen ? nStart - 1 : nStart), bHyphen ? "" : " ");
    }
    return strTitle;
}

} // namespace

// Makes the notes in one pass over the position keys. A chapter's end shows only when a key of
// another chapter follows or the keys run out, so its total is made at that moment, from the sums
// gathered so far.
std::vector<CPrintNote> CSIA451_View::BillNotes() const {
    std::vector<CPrintNote> listNotes;
    if (m_store.m_listPositionKeys.empty())
        return listNotes; // no bill, no totals
    const CSiaCatalogues& catalogues = m_store.m_catalogues;
    const int nLastRow = m_grid.RowCount() - 1;
    // A chapter is the run of positions of one chapter number in the bill's
    // order; its total adds the lines that count, as the totals do, so the
    // chapter totals add up to the offer's.
    std::string strChapter;
    std::string strTitle;
    long long nChapterCents = 0;
    long long nTotalCents = 0;
    bool bOpen = false;
    // Reads the running chapter, title and sum by reference, so it must be called before they are
    // reset for the next chapter. Before the first chapter bOpen is false and no note is made.
    auto closeChapter = [&](int nAfterRow) {
        if (!bOpen)
            return;
        CPrintNote note;
        note.nAfterRow = nAfterRow;
        note.strText =
            QString::fromStdString(
                FormatResource(CResourceTable::Text(kIdPrintChapterTotal), {strChapter, strTitle}))
                .trimmed();
        note.strAmount = QString::fromStdString(CTotals::GrandTotalText(nChapterCents));
        note.nAmountColumn = m_grid.m_nColAmount;
        note.bTotal = true;
        listNotes.push_back(note);
    };
    for (const std::string& strKey : m_store.m_listPositionKeys) {
        const CSiaPosition* pPosition = m_store.FindPosition(strKey);
        if (!pPosition)
            continue;
        const std::string strOfKey = ChapterOfKey(strKey);
        if (!bOpen || strOfKey != strChapter) {
            // The total belongs below the old chapter's last row, which is the row above the new
            // position: if that starts at row 12, the note follows row 11.
            closeChapter(m_grid.FirstRowOf(*pPosition) - 1);
            strChapter = strOfKey;
            strTitle.clear();
            nChapterCents = 0;
            bOpen = true;
        }
        for (const auto& pLine : pPosition->m_listQuantities) {
            // The title is looked up by the line's own chapter, not by the key, and tried again
            // with each line until one is found. Without a title the total shows the chapter
            // alone.
            if (strTitle.empty()) {
                auto it = catalogues.m_mapChapterTitles.find(pLine->m_strChapter.Str());
                if (it != catalogues.m_mapChapterTitles.end())
                    strTitle = OneLine(it->second);
            }
            if (CTotals::Counts(*pLine, catalogues)) {
                const long long nCents = LineAmountCents(*pLine);
                nChapterCents = AddCents(nChapterCents, nCents);
                nTotalCents = AddCents(nTotalCents, nCents);
            }
        }
    }
    // No further key closes the last chapter, so it is closed here, before the offer's total is
    // added behind it.
    closeChapter(nLastRow);
    CPrintNote total;
    total.nAfterRow = nLastRow;
    total.strText = ResourceText(kIdPrintGrandTotal);
    total.strAmount = QString::fromStdString(CTotals::GrandTotalText(nTotalCents));
    total.nAmountColumn = m_grid.m_nColAmount;
    total.bTotal = true;
    listNotes.push_back(total);
    for (int nId : {kIdLegendQuantity, kIdLegendAmount}) {
        CPrintNote legend;
        legend.nAfterRow = nLastRow;
        legend.strText = ResourceText(nId);
        listNotes.push_back(legend);
    }
    return listNotes;
}

// Made on first use and then kept, so that what one command sets on the printer still holds for
// the next.
QPrinter& CSIA451_View::Printer() {
    if (!m_pPrinter)
        m_pPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *m_pPrinter;
}

int CSIA451_View::OnBeginPrinting(QPagedPaintDevice* pDevice) {
    // The notes must be with the grid before it lays out the pages, as the page count is taken
    // from that layout.
    m_grid.SetPrintNotes(BillNotes());
    const int nPages =
        m_grid.PreparePrint(pDevice, 0, 0, m_grid.ColumnCount() - 1, m_grid.RowCount() - 1);
    m_nPrintPages = nPages;
    m_bPrinting = true;
    return nPages;
}

// Needs OnBeginPrinting first, which sets the page count of the header. That count is the whole
// bill's, even when only a range is printed: page 3 of 5 stays 3 of 5.
void CSIA451_View::OnPrint(QPainter& painter, int nPage, const QRect& rectDraw) {
    m_nPrintPage = nPage;
    DrawPageHeader(painter, rectDraw, QString::fromStdString(m_store.m_strProjectTitle),
                   m_nPrintPage, m_nPrintPages);
    m_grid.PrintOnePage(painter, m_nPrintPage);
}

void CSIA451_View::OnEndPrinting() {
    m_bPrinting = false;
}

bool CSIA451_View::PrintBill(QPrinter& printer, const PrintProgress& fnProgress) {
    CWaitCursor wait(m_ui);
    const int nPages = OnBeginPrinting(&printer);
    int nFirst = 1;
    int nLast = nPages;
    // A range of 3 to 9 on a bill of 5 pages prints 3 to 5. A missing end (0) prints up to the
    // last page.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        nFirst = printer.fromPage();
        if (printer.toPage() > 0)
            nLast = std::min(nLast, printer.toPage());
    }
    if (nFirst > nLast) { // a range beyond the last page: nothing to print
        OnEndPrinting();
        // Counts as success, and the painter has not begun, so no print job is started.
        return true;
    }
    QPainter painter;
    if (!painter.begin(&printer)) {
        OnEndPrinting();
        m_ui.Message(CResourceTable::Text(kIdPrinterNotStarted), false);
        return false;
    }
    bool bPrinted = true;
    const QRect rectDraw(0, 0, printer.width(), printer.height());
    for (int nPage = nFirst; nPage <= nLast; ++nPage) {
        if (fnProgress && !fnProgress(nPage, nFirst, nLast)) {
            // Cancelled by the user: what was not printed yet is dropped.
            printer.abort();
            bPrinted = false;
            break;
        }
        // The painter's begin has already opened the first sheet; a newPage before it would put
        // out an empty one.
        if (nPage > nFirst && !printer.newPage()) {
            m_ui.Message(CResourceTable::Text(kIdPageNotStarted), false);
            printer.abort();
            bPrinted = false;
            break;
        }
        OnPrint(painter, nPage, rectDraw);
    }
    painter.end();
    OnEndPrinting();
    return bPrinted;
}

bool CSIA451_View::PrintBillWithProgress(QPrinter& printer) {
    QProgressDialog progress(this);
    progress.setWindowModality(Qt::WindowModal);
    progress.setCancelButtonText(ResourceText(kIdPrintingCancel));
    progress.setMinimumDuration(kProgressDelayMs);
    progress.setAutoReset(false);
    return PrintBill(printer, [&progress](int nPage, int nFirst, int nLast) {
        // The value is set before the page is printed, so the range ends one higher: for pages 2
        // to 4 it is 2 to 5, and the bar is not full while page 4 still prints.
        progress.setRange(nFirst, nLast + 1);
        progress.setLabelText(ResourceText(kIdPrintingPage).arg(nPage).arg(nLast));
        // In a modal progress dialog setValue also handles waiting events, so a click on cancel is
        // seen by the check that follows.
        progress.setValue(nPage);
        return !progress.wasCanceled();
    });
}

void CSIA451_View::OnFilePrint() {
    QPrinter& printer = Printer();
    if (!m_fnPrintDialog || !m_fnPrintDialog(printer))
        return;
    PrintBillWithProgress(printer);
}

void CSIA451_View::OnFilePrintDirect() {
    PrintBillWithProgress(Printer());
}

void CSIA451_View::OnFilePrintPreview() {
    bool bPrint = false;
    {
        CPrintPreviewDlg dialog(*this, Printer(), this);
        if (m_fnRunPreview)
            m_fnRunPreview(dialog);
        else
            dialog.exec();
        // Read while the dialog still exists; the block then destroys it before the next dialog
        // opens.
        bPrint = dialog.PrintRequested();
    }
    // Printing from the preview: the preview closes, the print dialog opens.
    if (bPrint)
        OnFilePrint();
}

void CSIA451_View::OnFilePrintSetup() {
    QPageSetupDialog dialog(&Printer(), this);
    dialog.exec();
}

} // namespace tessaro
