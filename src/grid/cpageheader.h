#pragma once
// The header line of a printed page, the same on the bill and the totals:
// "Angebot vom 16.12.2026" at the left, the project designation in the
// middle, "Seite 3 von 5" at the right.

#include <QString>

class QPainter;
class QRect;

namespace tessaro {

// "Angebot vom " and today's date.
QString PageHeaderOffer();
// "Seite 3 von 5": the page number and the page count of the run.
QString PageHeaderPage(int nPage, int nPages);

// Draws the header line at the top of rectLine; a designation too long for
// the room between the two other texts is cut short with "…".
void DrawPageHeader(QPainter& painter, const QRect& rectLine, const QString& strDesignation,
                    int nPage, int nPages);

} // namespace tessaro
