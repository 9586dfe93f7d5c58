// Where the host's window stands: beside the window it belongs to (the IDE's)
// where the screen has room, else where it hides least of that window's spared
// areas (its watch, editor and output) and never its menu and toolbars, or where
// the user put it; always whole on its screen, also when it grows.
#pragma once

#include "simwindow.h"

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <functional>
#include <string>
#include <vector>

class QTimer;
class QWidget;

// The top left corner of a frame of that size on the screen's available area:
// at (where the user put it) when given; else the place that covers the least of
// the rows that must stay clear (the other window's title, menu and toolbars),
// then the least share of each spared area (what the user watches and edits there),
// then the least of the other window, then the one nearest to standing right of
// it at its top; pulled onto the screen in every case, as far as it fits.
QPoint openingPosition(const QRect &other, const QRect &clear, const std::vector<QRect> &spared, const QPoint &at,
                       bool haveAt, const QRect &screen, const QSize &own);

// Places the window before and after it is shown, again once the window manager
// framed it (the frame's size is known only then) and whenever its size changes,
// and reports "WINDOW x y w h" (its frame) whenever it came to stand somewhere
// new, followed by " user" when that is where the user put it: moved there by the
// user while it ran, or opened at the given place.
class WindowPlacement : public QObject
{
public:
    WindowPlacement(QWidget *window, const SimWindow::Placement &placement, std::function<void(const std::string &)> print);
    // Before the window is shown: the first place, with the size it has without frame.
    void placeBeforeShow();
    // Right after show().
    void shown();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPoint target() const;
    void moveTo(const QPoint &p);
    void report();
    // True once, when the window manager's frame is first seen.
    bool framedNow();
    void userMoveEnded();

    QWidget *m_window;
    QRect m_other;
    QRect m_clear;
    std::vector<QRect> m_spared;
    QPoint m_userPlace;
    bool m_userPlaced = false;
    bool m_place = false;
    QRect m_screen;
    std::function<void(const std::string &)> m_print;
    // Where the window was last sent; settling until it got there (or the window manager had its say).
    QPoint m_expected;
    bool m_settling = false;
    // Sent again once where the window manager put it instead (it may place a window
    // after the move that sent it, on a busy machine).
    bool m_resent = false;
    // Where it came to stand after that, sent or left by the window manager. A move to
    // neither place is the user's.
    QPoint m_placedAt;
    QTimer *m_settled;
    bool m_framed = false;
    QTimer *m_framing;
    int m_framingLooks = 0;
    QTimer *m_userMove;
    QRect m_reported;
    bool m_reportedUser = false;
};
