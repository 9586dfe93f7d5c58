// Where a dialog opens: within the room of the smallest screen the program is
// used on, and centred on the window it opens over.
#pragma once

#include <QRect>
#include <QSize>

class QScrollArea;
class QWidget;

namespace WindowPlacement {

// 1366 x 768: every dialog must fit such a screen whole, frame included.
QSize smallestScreen();
// What a window system's title bar and border may add around a dialog's own size.
QSize frameAllowance();
// The room for a dialog's outer frame: the work area of the screen of `over` (the
// primary screen without it), never more than the smallest screen's.
QRect room(const QWidget *over);
// The window a dialog opens over: its parent's window, else the active window.
QWidget *ownerWindow(const QWidget *dialog);
// The frame of `size` centred on `over`'s frame, moved inside `room` as far as needed.
QRect centred(const QSize &frameSize, const QRect &over, const QRect &room);
// Moves the shown or about to be shown window to its centred place.
void centreOnOwner(QWidget *window);
// Puts the content, where its layout holds it, into a scroll area that asks for
// all of it: it scrolls where the room is smaller, the widgets beside it stay.
QScrollArea *putInScrollArea(QWidget *content);

} // namespace WindowPlacement
