/*
 * Gives a new window its share of the available screen area, or the widget's present size when
 * there is no screen.
 */
#include "docview/cscreenroom.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace tessaro {

QSize CScreenRoom::ForWindow(const QWidget& widget) {
    const QWidget* pAnchor = widget.parentWidget() ? widget.parentWidget()->window() : &widget;
    QScreen* pScreen = pAnchor->screen();
    if (!pScreen)
        pScreen = QGuiApplication::primaryScreen();
    if (!pScreen)
        return widget.size(); // no screen at all: nothing to fit
    const QSize sizeAvailable = pScreen->availableGeometry().size();
    // An available area of 1920 by 1040 gives 1728 by 936.
    return QSize(qRound(sizeAvailable.width() * kShare), qRound(sizeAvailable.height() * kShare));
}

} // namespace tessaro
