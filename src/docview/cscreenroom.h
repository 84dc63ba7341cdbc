#pragma once
// How large a window may open: the program stores no window geometry, so
// the main window and the print preview take their size from the screen
// they open on, and leave their placement to the desktop.

#include <QSize>

class QWidget;

namespace tessaro {

class CScreenRoom {
public:
    // The share of the screen's available area (without panels and task
    // bars) that a new window takes in each direction; the rest leaves room
    // for the frame and title bar the desktop draws around it, which are not
    // known before the window is shown.
    static constexpr double kShare = 0.9;

    // The room for a top-level window that is about to open: kShare of the
    // available area of the screen it opens on, which is the screen of its
    // parent's window for a dialog, else the widget's own screen.
    static QSize ForWindow(const QWidget& widget);
};

} // namespace tessaro
