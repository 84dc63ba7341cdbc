/*
 * Composes the texts of a page's header line and paints all three on one line. The side texts are
 * drawn first, because their widths decide how much room the centred designation gets.
 */
#include "grid/cpageheader.h"

#include "grid/cresourcetext.h"
#include "res/cresourceids.h"

#include <QDate>
#include <QFontMetrics>
#include <QPainter>
#include <QRect>

#include <algorithm>

namespace tessaro {

QString PageHeaderOffer() {
    return ResourceText(kIdPageHeaderOffer) + " " +
           QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
}

QString PageHeaderPage(int nPage, int nPages) {
    // Each arg call fills the lowest-numbered marker still left, so the page must come before the
    // count.
    return ResourceText(kIdPrintPageOf).arg(nPage).arg(nPages);
}

void DrawPageHeader(QPainter& painter, const QRect& rectLine, const QString& strDesignation,
                    int nPage, int nPages) {
    painter.save();
    painter.setPen(Qt::black);
    const int nFlags = Qt::AlignTop | Qt::TextSingleLine;
    const QString strLeft = PageHeaderOffer();
    const QString strRight = PageHeaderPage(nPage, nPages);
    painter.drawText(rectLine, Qt::AlignLeft | nFlags, strLeft);
    painter.drawText(rectLine, Qt::AlignRight | nFlags, strRight);
    // The designation is centred on the page, with a gap of two letters to
    // either text beside it.
    const QFontMetrics metrics(painter.font());
    const int nGap = 2 * metrics.horizontalAdvance(QLatin1Char('M'));
    const int nSide =
        std::max(metrics.horizontalAdvance(strLeft), metrics.horizontalAdvance(strRight));
    // The wider side text counts on both sides, which keeps the middle text centred and clear of
    // both. Width 700, sides 120 and 80, gap 20: 700 - 2 * 140 = 420.
    const int nRoom = rectLine.width() - 2 * (nSide + nGap);
    if (nRoom > 0 && !strDesignation.isEmpty()) {
        const QString strShown = metrics.elidedText(strDesignation, Qt::ElideRight, nRoom);
        painter.drawText(rectLine, Qt::AlignHCenter | nFlags, strShown);
    }
    painter.restore();
}

} // namespace tessaro
