/*
 * Draws one page from top to bottom with a small line writer that keeps the current height and
 * moves it down after each line. The font lives in the painter, so SetFont must come before the
 * lines it is meant for, and the height of a line follows from it. Draw converts millimetres to
 * device pixels, lays out letterhead, project and sum in turn, and places the signature by the
 * foot of the page. There is no page break: a long list of steps only pushes the rest down.
 */
#include "docview/coffercoverpage.h"

#include "grid/cresourcetext.h"
#include "res/cresourceids.h"
#include "res/cresourcetable.h"
#include "totals/coffersum.h"
#include "totals/ctotals.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QRect>
#include <QStringList>

namespace tessaro {

namespace {

// Writes lines from the top of the room down, each in its font.
class CLineWriter {
public:
    // Keeps a reference to the painter, which must outlive the writer, and starts at the top of
    // the room.
    CLineWriter(QPainter& painter, const QRect& rectRoom) : m_painter(painter), m_rect(rectRoom) {}

    void SetFont(double dPoints, bool bBold) {
        // Starts from the painter's present font, so the family stays and only size, weight and
        // shaping strategy change.
        QFont font = m_painter.font();
        font.setPointSizeF(dPoints);
        font.setBold(bBold);
        // No ligatures: the sum, the names and the e-mail address stay
        // letters a reader of the PDF can search and copy ("offerten", not
        // a glyph for "ff").
        font.setStyleStrategy(QFont::PreferNoShaping);
        m_painter.setFont(font);
    }
    // A line of text at the left, and an amount at the right when given.
    void Line(const QString& strText, const QString& strAmount = QString()) {
        // Measured anew for each line, since the font may have changed since the last one.
        const int nHeight = QFontMetrics(m_painter.font()).lineSpacing();
        const QRect rectLine(m_rect.left(), m_nY, m_rect.width(), nHeight);
        m_painter.drawText(rectLine, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, strText);
        if (!strAmount.isEmpty())
            m_painter.drawText(rectLine, Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine,
                               strAmount);
        m_nY += nHeight;
    }
    // Draws at the present height and then leaves a quarter of a line, so the next text does not
    // touch the rule.
    void Rule() {
        m_painter.drawLine(m_rect.left(), m_nY, m_rect.right(), m_nY);
        m_nY += QFontMetrics(m_painter.font()).lineSpacing() / 4;
    }
    void Space(int nPixels) { m_nY += nPixels; }
    int Y() const { return m_nY; }
    void MoveTo(int nY) { m_nY = nY; }

private:
    QPainter& m_painter;
    QRect m_rect;
    // Reads m_rect, so it has to be declared after it.
    int m_nY = m_rect.top();
};

QString Text(int nId, const std::string& strArgument) {
    return QString::fromStdString(FormatResource(CResourceTable::Text(nId), {strArgument}));
}

// Conditions and rounding are the plain steps; any other kind, also one added later, is set in
// bold.
bool IsTotal(EOfferStepKind eKind) {
    return eKind != EOfferStepKind::Condition && eKind != EOfferStepKind::Rounding;
}

} // namespace

void COfferCoverPage::Draw(QPainter& painter, const QRect& rectPage, int nDpi,
                           const CSiaStore& store, const CSenderSettings& sender,
                           const QDate& date) {
    // Pairs with restore at the end, so the caller gets back its own pen and font.
    painter.save();
    painter.setPen(Qt::black);
    // An inch has 25.4 mm, written as 10/254 to stay in integers. The result is rounded down: 300
    // dpi gives 3000 / 254 = 11 pixels, so a margin of 20 mm takes 220.
    const int nMillimetre = nDpi * 10 / 254;
    const QRect rectRoom =
        rectPage.adjusted(20 * nMillimetre, 15 * nMillimetre, -20 * nMillimetre, -20 * nMillimetre);
    CLineWriter writer(painter, rectRoom);

    // The letterhead: the contractor who sends the offer.
    const CSiaSender& firm = sender.sender;
    writer.SetFont(10, false);
    // The empty left text puts the date alone at the right edge. MoveTo then goes back to the top,
    // so the firm's name starts at the same height.
    writer.Line(QString(), Text(kIdOfferDate, date.toString("dd.MM.yyyy").toStdString()));
    writer.MoveTo(rectRoom.top());
    if (!firm.m_strFirm.empty()) {
        writer.SetFont(14, true);
        writer.Line(QString::fromStdString(firm.m_strFirm));
    }
    writer.SetFont(10, false);
    // Empty lines of the address are left out and take no room.
    for (const QString& strLine : QString::fromStdString(sender.strAddress).split('\n'))
        if (!strLine.trimmed().isEmpty())
            writer.Line(strLine.trimmed());
    if (!firm.m_strPhone.empty())
        writer.Line(Text(kIdOfferPhone, firm.m_strPhone));
    if (!sender.strEmail.empty())
        writer.Line(QString::fromStdString(sender.strEmail));
    if (!firm.m_strContact.empty())
        writer.Line(Text(kIdOfferContact, firm.m_strContact));

    // The title and the planner's project.
    writer.Space(25 * nMillimetre);
    writer.SetFont(20, true);
    writer.Line(ResourceText(kIdOfferTitle));
    writer.Space(4 * nMillimetre);
    writer.SetFont(11, false);
    writer.Line(Text(kIdOfferProject, store.m_strProjectName));
    if (!store.m_strProjectId.empty())
        writer.Line(Text(kIdOfferProjectId, store.m_strProjectId));

    // The offer sum, step by step.
    writer.Space(12 * nMillimetre);
    writer.SetFont(11, true);
    writer.Line(ResourceText(kIdOfferSumHeading));
    writer.Space(2 * nMillimetre);
    // The steps come from the calculator ready to print; this page only formats them, in the order
    // given.
    const COfferSum sum = COfferCalculator::OfStore(store);
    for (const COfferStep& step : sum.listSteps) {
        const bool bTotal = IsTotal(step.eKind);
        // The rule stands between the offer sum and the steps above it.
        if (step.eKind == EOfferStepKind::OfferSum)
            writer.Rule();
        writer.SetFont(step.eKind == EOfferStepKind::OfferSum ? 12 : 10, bTotal);
        writer.Line(
            QString::fromStdString(COfferCalculator::StepText(step, store.m_listConditions, sum)),
            QString::fromStdString(CTotals::GrandTotalText(step.nAmountCents)));
    }

    // Validity and signature, at the foot of the page.
    writer.SetFont(10, false);
    writer.Space(15 * nMillimetre);
    writer.Line(ResourceText(kIdOfferValidity));
    const int nLine = QFontMetrics(painter.font()).lineSpacing();
    // The signature goes two lines above the bottom of the room, but at least 10 mm below the
    // validity. With 11 pixels a millimetre, a bottom at 3287 and lines of 50, the foot is at
    // 3187: a height of 3000 gives 3187, and one of 3100 gives 3210.
    writer.MoveTo(std::max(writer.Y() + 10 * nMillimetre, rectRoom.bottom() - 2 * nLine));
    writer.Line(ResourceText(kIdOfferSignature));
    painter.restore();
}

} // namespace tessaro
