#pragma once
// The cover page of a printed offer: the sender as letterhead, the date,
// the title, the planner's project designation and number, the offer sum
// with each of its conditions and the VAT, and the lines for the validity
// of the offer and the signature.

#include "docview/csendersettings.h"
#include "sia451/csiastore.h"

#include <QDate>

class QPainter;
class QRect;

namespace tessaro {

class COfferCoverPage {
public:
    // Draws the page into rectPage (device pixels of a device of nDpi
    // dots per inch), with the date given.
    static void Draw(QPainter& painter, const QRect& rectPage, int nDpi, const CSiaStore& store,
                     const CSenderSettings& sender, const QDate& date);
};

} // namespace tessaro
