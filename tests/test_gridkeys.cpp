// The position grid in the main window, driven with keys as a user does
// through a day of pricing: pasting copied rows back, a refused price and
// its message, Enter and Tab on price cells, the place of the cursor after
// a jump or a change of the view, and the note of a rounded price.

#include "app/ctessaroapp.h"
#include "cprinttest.h"
#include "ctestsupport.h"
#include "grid/cgriddelegate.h"
#include "res/cresourceids.h"
#include "res/cresourcetable.h"

#include <QApplication>
#include <QClipboard>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace tessaro {
namespace {

using test::CScriptedInteraction;

// Shows each message as the program does, in a modal message box (which
// takes the focus while it is open), and closes it at once as a user
// pressing OK; the messages are recorded as the scripted interaction does.
class CMessageBoxInteraction : public CScriptedInteraction {
public:
    void Message(const std::string& strText, bool bBeep) override {
        CScriptedInteraction::Message(strText, bBeep);
        if (!m_bModal)
            return;
        QWidget* pWindow = QApplication::activeWindow();
        {
            QMessageBox box(QMessageBox::Information, "Tessaro", QString::fromStdString(strText),
                            QMessageBox::Ok, pWindow);
            QTimer::singleShot(0, &box, [&box] {
                // The box has the focus now, as on a desktop.
                box.activateWindow();
                if (!QTest::qWaitForWindowActive(&box, 1000))
                    ADD_FAILURE() << "the message box did not take the focus";
                QTest::keyClick(&box, Qt::Key_Return);
            });
            // A watchdog, so that a box that does not close fails the test.
            QTimer::singleShot(5000, &box, [&box] { box.done(-1); });
            m_nResult = box.exec();
        }
        // The desktop gives the window its focus back.
        if (pWindow) {
            pWindow->activateWindow();
            if (!QTest::qWaitForWindowActive(pWindow, 1000))
                ADD_FAILURE() << "the window did not get the focus back";
        }
    }
    bool m_bModal = false;
    int m_nResult = 0;
};

class GridKeysTest : public testing::Test {
protected:
    void SetUp() override {
        CResourceTable::SetLanguage(ELanguage::German);
        test::CopyExample(m_dir.Path(""));
        ASSERT_EQ(m_app.InitInstance({}), 0);
        m_pFrame = m_app.MainFrame();
        // A laptop's window: the bill is taller than the grid.
        m_pFrame->resize(1366, 500);
        ASSERT_TRUE(View().ReadFile(QString::fromStdString(m_dir.Path("Muster.01S"))));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pFrame));
        m_pFrame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_pFrame));
        Grid().setFocus();
    }
    CSIA451_View& View() { return m_pFrame->View(); }
    CSIA451_Grid& Grid() { return View().Grid(); }
    // A key as the window system delivers it: shortcuts of the menus work.
    void Press(Qt::Key nKey, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(m_pFrame->windowHandle(), nKey, mods);
    }
    // Typed into whatever has the focus (the grid, or its open editor).
    void TypeText(const QString& strText) {
        for (QChar ch : strText)
            QTest::keyClick(QApplication::focusWidget(), ch.toLatin1());
    }
    void Type(const QString& strText) {
        TypeText(strText);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
    const CSiaPosition& Position(const std::string& strKey) {
        return *View().Store().FindPosition(strKey);
    }
    int FirstLineRow(const std::string& strKey) {
        return Grid().FirstQuantityRowOf(Position(strKey));
    }
    void GoToPrice(const std::string& strKey, int nLine = 0) {
        Grid().MoveTo(Grid().m_nColPrice, FirstLineRow(strKey) + nLine);
        Grid().setFocus();
    }
    const CSiaQuantityLine& Line(const std::string& strKey, size_t nLine = 0) {
        return *Position(strKey).m_listQuantities.at(nLine);
    }
    QString Status() const { return m_pFrame->PricingLabel()->text(); }
    QString Note() const { return m_pFrame->statusBar()->currentMessage(); }
    // Every price of the bill, in order, to see that nothing changed.
    std::vector<std::pair<bool, long long>> Prices() {
        std::vector<std::pair<bool, long long>> listPrices;
        for (const std::string& strKey : View().Store().m_listPositionKeys)
            for (const auto& pLine : Position(strKey).m_listQuantities)
                listPrices.emplace_back(pLine->m_bPriced, pLine->m_nPriceCents);
        return listPrices;
    }
    // The position whose rows hold the row.
    std::string KeyOfRow(int nRow) {
        for (const std::string& strKey : View().Store().m_listPositionKeys) {
            const CSiaPosition& position = Position(strKey);
            if (nRow >= Grid().FirstRowOf(position) && nRow <= Grid().LastRowOf(position))
                return strKey;
        }
        return "row " + std::to_string(nRow);
    }
    // Whether the whole of a row lies in the grid's window.
    bool RowInView(int nRow) {
        QApplication::processEvents();
        const int nTop = Grid().rowViewportPosition(nRow);
        return Grid().GetRowHeight(nRow) > 0 && nTop >= 0 &&
               nTop + Grid().rowHeight(nRow) <= Grid().viewport()->height();
    }
    void ScrollTo(int nRow) {
        Grid().MoveTo(Grid().m_nColPosition, nRow);
        QApplication::processEvents();
    }

    test::CTempDir m_dir;
    CMessageBoxInteraction m_ui;
    CTessaroApp m_app{&m_ui};
    CMainFrame* m_pFrame = nullptr;
};

// ---------------------------------------------------------------------------
// Paste

// Rows copied with Ctrl+C and pasted on any price cell go back to their own
// positions: the position numbers of the first column are no prices.
TEST_F(GridKeysTest, CopiedRowsPasteBackIntoTheirPositions) {
    const CSiaPosition& first = Position("211 151.100");
    const CSiaPosition& last = Position("211 151.300");
    Grid().selectionModel()->select(
        QItemSelection(Grid().model()->index(Grid().FirstRowOf(first), 0),
                       Grid().model()->index(Grid().LastRowOf(last), 0)),
        QItemSelectionModel::ClearAndSelect);
    Press(Qt::Key_C, Qt::ControlModifier);
    const auto listBefore = Prices();
    const QString strStatus = Status();
    ASSERT_EQ(strStatus, "29 von 30 Zeilen mit Preis · Total 206'065.90");

    // The same rows pasted where they came from change nothing at all.
    GoToPrice("211 161.100");
    Press(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Prices(), listBefore);
    EXPECT_EQ(Status(), strStatus);
    EXPECT_TRUE(m_ui.m_listMessages.empty());

    // Prices changed since the copy come back from it, as one step.
    GoToPrice("211 151.100");
    Type("1");
    GoToPrice("211 151.300", 1);
    Press(Qt::Key_Delete);
    GoToPrice("211 161.100");
    Press(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Prices(), listBefore);
    EXPECT_EQ(Status(), strStatus);
    EXPECT_EQ(Line("211 151.100").m_nPriceCents, 1840);
    EXPECT_EQ(Line("211 151.300", 1).m_nPriceCents, 10800);
    EXPECT_EQ(Line("211 161.100").m_nPriceCents, 65000); // where the cursor was
    EXPECT_TRUE(m_ui.m_listMessages.empty());
    EXPECT_EQ(m_pFrame->Action(cmd::kEditUndo)->text(), "&Rückgängig: Preise einfügen (4)");
}

// A copied row with an empty price takes the price away; the rows of
// another tender's position, or a position shown with other rows, are not
// guessed at: nothing changes, and the message says why.
TEST_F(GridKeysTest, PastesThatCannotBeMatchedChangeNothing) {
    const std::string strNoColumn = CResourceTable::Text(kIdPasteNoPriceColumn);
    const struct {
        const char* pszClipboard;
        std::string strMessage;
    } arrCases[] = {
        // Position numbers alone, in a column.
        {"211 151.100\n211 151.200\n", strNoColumn},
        // Beside them two columns of numbers: which one is the price?
        {"211 151.100\t85.5\t20.00\n", strNoColumn},
        // Rows with and without position numbers.
        {"211 151.100\tHumusabtrag\tA\t85.500\tm3\t20.00\t1710.00\n30.00\n", strNoColumn},
        // A spreadsheet block of two columns of numbers.
        {"12.00\t3\n13.00\t4\n", strNoColumn},
        {"999 999.990\tFremd\tA\t1.000\tgl\t5.00\t5.00\n",
         FormatResource(CResourceTable::Text(kIdPasteUnknownKey), {"999 999.990"})},
        {"211 151.300\tAushub Fundamente von Hand\tA\t10.750\tm3\t99.00\t1064.25\n",
         FormatResource(CResourceTable::Text(kIdPasteRowCount), {"211 151.300", "1", "2"})},
        {"211 151.100\tHumusabtrag\tA\t85.500\tm3\tzwanzig\t\n",
         FormatResource(CResourceTable::Text(kIdPasteNotAPrice), {"zwanzig", "1", "211 151.100"})},
    };
    const auto listBefore = Prices();
    for (const auto& c : arrCases) {
        SCOPED_TRACE(c.pszClipboard);
        m_ui.m_listMessages.clear();
        GoToPrice("211 151.200");
        QApplication::clipboard()->setText(c.pszClipboard);
        Press(Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(Prices(), listBefore);
        ASSERT_EQ(m_ui.m_listMessages.size(), 1u);
        EXPECT_EQ(m_ui.m_listMessages[0].strText, c.strMessage);
    }
    EXPECT_FALSE(m_pFrame->Action(cmd::kEditUndo)->isEnabled());

    // An empty price in a copied row is no price.
    m_ui.m_listMessages.clear();
    QApplication::clipboard()->setText("211 151.200\tAushub\tA\t420.000\tm3\t\t\n");
    Press(Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(m_ui.m_listMessages.empty());
    EXPECT_FALSE(Line("211 151.200").m_bPriced);
}

// Of a block of spreadsheet columns the one with prices only is pasted,
// from the current row on; a position number beside it is used to match.
TEST_F(GridKeysTest, TheOneColumnOfPricesIsPasted) {
    GoToPrice("211 151.100");
    QApplication::clipboard()->setText("Humus\t20.00\nAushub\t30.00\n");
    Press(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Line("211 151.100").m_nPriceCents, 2000);
    EXPECT_EQ(Line("211 151.200").m_nPriceCents, 3000);

    GoToPrice("211 161.100");
    QApplication::clipboard()->setText("211 151.300\tHaus Ost\t96.00\n211 151.300\tHaus West\t\n");
    Press(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Line("211 151.300", 0).m_nPriceCents, 9600);
    EXPECT_FALSE(Line("211 151.300", 1).m_bPriced);
    EXPECT_EQ(Line("211 161.100").m_nPriceCents, 65000);
    EXPECT_TRUE(m_ui.m_listMessages.empty());
}

// ---------------------------------------------------------------------------
// A refused price

// The message box of a refused price takes the focus while it is open;
// after OK the editor is open on the typed text, selected, and the keys
// reach it: the next one replaces the text.
TEST_F(GridKeysTest, AfterTheMessageOfARefusedPriceTheEditorTakesKeys) {
    m_ui.m_bModal = true;
    GoToPrice("211 151.100");
    Type("abc");
    ASSERT_EQ(m_ui.m_listMessages.size(), 1u);
    EXPECT_EQ(m_ui.m_nResult, QMessageBox::Ok);
    ASSERT_TRUE(Grid().IsEditing());
    auto* pEditor = qobject_cast<QLineEdit*>(Grid().EditorWidget());
    ASSERT_NE(pEditor, nullptr);
    EXPECT_EQ(QApplication::focusWidget(), pEditor);
    EXPECT_EQ(pEditor->text(), "abc");
    EXPECT_EQ(pEditor->selectedText(), "abc");
    EXPECT_EQ(Line("211 151.100").m_nPriceCents, 1840);

    Type("5");
    EXPECT_FALSE(Grid().IsEditing());
    EXPECT_EQ(Line("211 151.100").m_nPriceCents, 500);
    EXPECT_EQ(m_ui.m_listMessages.size(), 1u); // no second message
    EXPECT_EQ(Grid().GetText(Grid().m_nColPrice, FirstLineRow("211 151.100")), "5.00");
}

// ---------------------------------------------------------------------------
// Enter and Tab

// Enter on a price cell that is not being edited moves on as Enter after a
// typed price does; Tab and Shift+Tab go from price cell to price cell.
TEST_F(GridKeysTest, EnterAndTabGoFromPriceToPrice) {
    // Where a typed Enter goes from the price of 211 151.100.
    GoToPrice("211 151.100");
    Type("18.40");
    const int nAfterTyped = Grid().CurrentRow();
    ASSERT_EQ(nAfterTyped, FirstLineRow("211 151.200"));

    GoToPrice("211 151.100");
    Press(Qt::Key_Return);
    EXPECT_FALSE(Grid().IsEditing());
    EXPECT_EQ(Grid().CurrentRow(), nAfterTyped);
    EXPECT_EQ(Grid().CurrentColumn(), Grid().m_nColPrice);

    const struct {
        Qt::Key nKey;
        Qt::KeyboardModifiers mods;
        int nRow;
    } arrSteps[] = {
        {Qt::Key_Tab, Qt::NoModifier, FirstLineRow("211 151.300")},
        {Qt::Key_Tab, Qt::NoModifier, FirstLineRow("211 151.300") + 1},
        {Qt::Key_Tab, Qt::NoModifier, FirstLineRow("211 161.100")},
        {Qt::Key_Tab, Qt::ShiftModifier, FirstLineRow("211 151.300") + 1},
        {Qt::Key_Backtab, Qt::ShiftModifier, FirstLineRow("211 151.300")},
        {Qt::Key_Enter, Qt::KeypadModifier, FirstLineRow("211 151.300") + 1},
    };
    for (const auto& step : arrSteps) {
        SCOPED_TRACE(step.nRow);
        Press(step.nKey, step.mods);
        EXPECT_EQ(Grid().CurrentRow(), step.nRow);
        EXPECT_EQ(Grid().CurrentColumn(), Grid().m_nColPrice);
    }
    // From the position number Tab goes to the price of the same row.
    Grid().MoveTo(Grid().m_nColPosition, FirstLineRow("211 161.100"));
    Press(Qt::Key_Tab);
    EXPECT_EQ(Grid().CurrentColumn(), Grid().m_nColPrice);
    EXPECT_EQ(Grid().CurrentRow(), FirstLineRow("211 161.100"));
    EXPECT_FALSE(Grid().IsEditing());
}

// ---------------------------------------------------------------------------
// The cursor in view

// Go to, F8, Shift+F8, find and Enter land on a price cell with the number
// and text of its position in view, even when they come from below.
TEST_F(GridKeysTest, JumpsShowThePositionsFirstRow) {
    for (const char* pszKey : {"211 151.300", "211 241.100"}) {
        GoToPrice(pszKey);
        Press(Qt::Key_Delete);
    }
    const int nBottom = Grid().RowCount() - 1;
    const struct {
        const char* pszName;
        std::function<void()> fnJump;
        std::string strKey;
    } arrJumps[] = {
        {"go to",
         [&] {
             Press(Qt::Key_G, Qt::ControlModifier);
             TypeText("211151300");
             Press(Qt::Key_Return);
         },
         "211 151.300"},
        {"F8 round the end", [&] { Press(Qt::Key_F8); }, "211 151.300"},
        {"Shift+F8",
         [&] {
             GoToPrice("211 800.900");
             Press(Qt::Key_F8, Qt::ShiftModifier);
         },
         "211 241.100"},
        {"find",
         [&] {
             Press(Qt::Key_F, Qt::ControlModifier);
             TypeText("Sauberkeit");
             Press(Qt::Key_Escape);
         },
         "211 241.100"},
    };
    for (const auto& jump : arrJumps) {
        SCOPED_TRACE(jump.pszName);
        ScrollTo(nBottom);
        jump.fnJump();
        ASSERT_EQ(KeyOfRow(Grid().CurrentRow()), jump.strKey);
        EXPECT_EQ(Grid().CurrentColumn(), Grid().m_nColPrice);
        EXPECT_TRUE(RowInView(Grid().FirstRowOf(Position(jump.strKey))));
        EXPECT_TRUE(RowInView(Grid().CurrentRow()));
    }

    // Enter on the last line of a position shows the next position whole
    // from its number on.
    GoToPrice("211 151.200");
    Grid().scrollTo(Grid().model()->index(FirstLineRow("211 151.200"), 0),
                    QAbstractItemView::PositionAtBottom);
    Press(Qt::Key_Return);
    EXPECT_EQ(Grid().CurrentRow(), FirstLineRow("211 151.300"));
    EXPECT_TRUE(RowInView(Grid().FirstRowOf(Position("211 151.300"))));
}

// A view option that fills the rows again leaves the cursor on its
// position, on a row that is shown, and that position in view.
TEST_F(GridKeysTest, ViewOptionsKeepTheCursorOnItsPosition) {
    const int arrCommands[] = {cmd::kViewQuantityLines, cmd::kViewShortText,  cmd::kViewSearchTitle,
                               cmd::kViewFullText,      cmd::kView60CharText, cmd::kViewHierarchy,
                               cmd::kViewQuantityLines, cmd::kViewHierarchy};
    const std::string strKey = "211 241.100";
    GoToPrice(strKey);
    QApplication::processEvents();
    for (int nCommand : arrCommands) {
        SCOPED_TRACE(nCommand);
        m_pFrame->RunCommand(nCommand);
        EXPECT_EQ(KeyOfRow(Grid().CurrentRow()), strKey);
        EXPECT_EQ(Grid().CurrentColumn(), Grid().m_nColPrice);
        EXPECT_GT(Grid().GetRowHeight(Grid().CurrentRow()), 0);
        EXPECT_TRUE(Grid().IsEditableRow(Grid().CurrentRow()));
        EXPECT_TRUE(RowInView(Grid().CurrentRow()));
    }
}

// ---------------------------------------------------------------------------
// Numbers too wide for their cells

// A price or an amount wider than its column is never cut to a smaller,
// valid-looking number: on screen and in print it is drawn whole in a
// smaller font, or as "###".
TEST_F(GridKeysTest, NumbersTooWideForTheirCellsAreNeverCut) {
    GoToPrice("211 151.100"); // 85.5 m3
    Type("9999999999.99");
    const int nRow = FirstLineRow("211 151.100");
    const int nPrice = Grid().m_nColPrice;
    const int nAmount = Grid().m_nColAmount;
    ASSERT_EQ(Grid().GetText(nPrice, nRow), "9'999'999'999.99");
    ASSERT_EQ(Grid().GetText(nAmount, nRow), "854'999'999'999.15");
    // Columns made narrower, as a user drags them.
    Grid().SetColumnWidth(nPrice, 64);
    Grid().SetColumnWidth(nAmount, 72);
    GoToPrice("211 151.200"); // the cursor off the row, which stays in view
    ASSERT_TRUE(RowInView(nRow));

    const QImage image = Grid().viewport()->grab().toImage();
    for (int nColumn : {nPrice, nAmount}) {
        SCOPED_TRACE(nColumn);
        const QRect rect = Grid().visualRect(Grid().model()->index(nRow, nColumn));
        // A number cut where the text of its cell begins (two pixels in)
        // leaves ink on that line; a number drawn whole ends short of it.
        int nInk = 0;
        for (int y = rect.top(); y < rect.bottom(); ++y)
            if (image.pixelColor(rect.left() + 2, y).lightness() < 160)
                ++nInk;
        EXPECT_EQ(nInk, 0);

        // What the cell shows, as the screen and (scaled) the printer paint it.
        GridCell cell;
        Grid().ReadCell(nColumn, nRow, cell);
        for (double dScale : {1.0, 4.17}) {
            QImage canvas(static_cast<int>(rect.width() * dScale) + 1,
                          static_cast<int>(rect.height() * dScale) + 1, QImage::Format_RGB32);
            QPainter painter(&canvas);
            painter.scale(dScale, dScale);
            QFont font = Grid().m_pFont;
            const QString strShown = CGridDelegate::FitNumber(
                painter, QRect(0, 0, rect.width() - 4, rect.height()), cell, font);
            EXPECT_TRUE(strShown == cell.strText || strShown == QString(strShown.size(), u'#'))
                << strShown.toStdString();
        }
    }

    // The printed bill holds the amount whole.
    QPrinter printer(QPrinter::HighResolution);
    const QString strPdf = QString::fromStdString(m_dir.Path("bill.pdf"));
    test::ToPdf(printer, strPdf);
    ASSERT_TRUE(View().PrintBill(printer));
    bool bWhole = false;
    for (const std::string& strPage : test::PdfPages(strPdf))
        bWhole = bWhole || strPage.find("854'999'999'999.15") != std::string::npos ||
                 strPage.find("###") != std::string::npos;
    EXPECT_TRUE(bWhole);
}

// The full text shows the position's title as its first line; the short
// text and the title view show no title twice.
TEST_F(GridKeysTest, TheFullTextStartsWithTheTitle) {
    const CSiaPosition& position = Position("211 151.100");
    const int nText = Grid().m_nColFirstHierarchy;
    const QString strTitle = QString::fromStdString(position.m_strTitle);
    const struct {
        int nCommand;
        QString strText;
    } arrViews[] = {
        {cmd::kViewShortText, "Oberboden abtragen, Stärke\nca. 30 cm, seitlich lagern"},
        {cmd::kViewSearchTitle, strTitle},
        {cmd::kViewFullText, strTitle + "\n" + QString::fromStdString(position.m_strText)},
    };
    for (const auto& view : arrViews) {
        m_pFrame->RunCommand(view.nCommand);
        EXPECT_EQ(Grid().GetText(nText, Grid().FirstRowOf(position)), view.strText);
    }
    EXPECT_TRUE(
        Grid().GetText(nText, Grid().FirstRowOf(position)).startsWith("Humusabtrag\nOberboden"));
}

// Each chapter whose title the tender gives starts with a heading row of
// its number and title, which keys pass over and which the hierarchy hides
// as it hides the other headings.
TEST_F(GridKeysTest, ChapterTitlesAreHeadingRows) {
    const int nText = Grid().m_nColFirstHierarchy;
    const struct {
        const char* pszChapter;
        const char* pszTitle;
    } arrChapters[] = {{"211", "Baumeisterarbeiten"},
                       {"214", "Montagebau in Holz"},
                       {"221", "Fenster, Aussentüren, Tore"}};
    auto chapterRow = [this](const std::string& strChapter) {
        for (const std::string& strKey : View().Store().m_listPositionKeys)
            if (strKey.compare(0, 3, strChapter) == 0)
                return Grid().FirstRowOf(Position(strKey)) - 1;
        return -1;
    };
    for (const auto& chapter : arrChapters) {
        SCOPED_TRACE(chapter.pszChapter);
        const int nRow = chapterRow(chapter.pszChapter);
        ASSERT_GE(nRow, 0);
        EXPECT_EQ(Grid().GetText(Grid().m_nColPosition, nRow), chapter.pszChapter);
        EXPECT_EQ(Grid().GetText(nText, nRow), QString::fromUtf8(chapter.pszTitle));
        EXPECT_GT(Grid().GetRowHeight(nRow), 0);
        EXPECT_FALSE(Grid().IsEditableRow(nRow));
    }
    // Up from the first price of chapter 214 goes to the last of 211.
    const int nFirst214 = chapterRow("214") + 1;
    int nPriceRow = nFirst214;
    while (!Grid().IsEditableRow(nPriceRow))
        ++nPriceRow;
    Grid().MoveTo(Grid().m_nColPrice, nPriceRow);
    Press(Qt::Key_Up);
    EXPECT_LT(Grid().CurrentRow(), chapterRow("214"));
    EXPECT_TRUE(Grid().IsEditableRow(Grid().CurrentRow()));

    m_pFrame->RunCommand(cmd::kViewHierarchy);
    EXPECT_EQ(Grid().GetRowHeight(chapterRow("211")), 0);
    m_pFrame->RunCommand(cmd::kViewHierarchy);
    EXPECT_GT(Grid().GetRowHeight(chapterRow("211")), 0);

    // Copied with the rows around them, they are passed over.
    Grid().selectionModel()->select(QItemSelection(Grid().model()->index(chapterRow("211"), 0),
                                                   Grid().model()->index(chapterRow("211") + 1, 0)),
                                    QItemSelectionModel::ClearAndSelect);
    QApplication::clipboard()->clear();
    Press(Qt::Key_C, Qt::ControlModifier);
    EXPECT_FALSE(QApplication::clipboard()->text().startsWith("211\t"));
}

// ---------------------------------------------------------------------------
// Rounding

// A price with more decimals than cents is rounded as before, and the
// status bar says how, once; a price without them says nothing.
TEST_F(GridKeysTest, ARoundedPriceIsNamedInTheStatusBar) {
    const struct {
        const char* pszTyped;
        long long nCents;
        const char* pszNote; // "" for none
    } arrCases[] = {
        {"0.125", 13, "Preis auf den Rappen gerundet: 0.125 → 0.13"},
        {"1'234,5678", 123457, "Preis auf den Rappen gerundet: 1'234,5678 → 1'234.57"},
        {"12.50", 1250, ""},
        {"7.000", 700, ""},
        {"-0.004", 0, "Preis auf den Rappen gerundet: -0.004 → 0.00"},
    };
    for (const auto& c : arrCases) {
        SCOPED_TRACE(c.pszTyped);
        m_pFrame->statusBar()->clearMessage();
        GoToPrice("211 151.100");
        Type(c.pszTyped);
        EXPECT_EQ(Line("211 151.100").m_nPriceCents, c.nCents);
        EXPECT_EQ(Note(), QString::fromUtf8(c.pszNote));
    }
    // Pasted prices are named by the first one rounded.
    m_pFrame->statusBar()->clearMessage();
    GoToPrice("211 151.100");
    QApplication::clipboard()->setText("3\n2.005\n1.115\n");
    Press(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Line("211 151.200").m_nPriceCents, 201);
    EXPECT_EQ(Note(), QString::fromUtf8("Preis auf den Rappen gerundet: 2.005 → 2.01"));
    EXPECT_TRUE(m_ui.m_listMessages.empty());
}

} // namespace
} // namespace tessaro
