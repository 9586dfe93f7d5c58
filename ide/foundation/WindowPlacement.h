// Where a dialog opens: within the room of the smallest screen the program is
// used on, and centred on the window it opens over.
#pragma once

#include <QRect>
#include <QSize>

class QWidget;

namespace WindowPlacement {

// 1366 x 768: every dialog must fit such a screen whole, frame included.
QSize smallestScreen();
// The room for a dialog's outer frame: the work area of the screen of `over` (the
// primary screen without it), never more than the smallest screen's.
QRect room(const QWidget *over);
// The window a dialog opens over: its parent's window, else the active window.
QWidget *ownerWindow(const QWidget *dialog);
// The frame of `size` centred on `over`'s frame, moved inside `room` as far as needed.
QRect centred(const QSize &frameSize, const QRect &over, const QRect &room);
// Moves the shown or about to be shown window to its centred place.
void centreOnOwner(QWidget *window);

} // namespace WindowPlacement
