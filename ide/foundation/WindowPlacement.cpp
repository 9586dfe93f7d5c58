#include "WindowPlacement.h"

#include "ContentScrollArea.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace WindowPlacement {

QSize smallestScreen() { return QSize(1366, 768); }

QSize frameAllowance() { return QSize(16, 40); }

QRect room(const QWidget *over)
{
    QScreen *screen = over && over->windowHandle() ? over->windowHandle()->screen() : QGuiApplication::primaryScreen();
    QRect area = screen ? screen->availableGeometry() : QRect(QPoint(0, 0), smallestScreen());
    // On a larger screen the dialog still keeps to the smallest one's size.
    area.setSize(area.size().boundedTo(smallestScreen()));
    return area;
}

QWidget *ownerWindow(const QWidget *dialog)
{
    if (QWidget *parent = dialog->parentWidget())
        return parent->window();
    // A window just closed may still be the active one until the window system says otherwise.
    QWidget *active = QApplication::activeWindow();
    if (active && active != dialog && active->isVisible())
        return active;
    // Nothing active (the window system gave no focus back yet): the one window shown.
    QWidget *shown = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w == dialog || !w->isVisible() || w->windowType() == Qt::ToolTip || w->windowType() == Qt::Popup)
            continue;
        if (shown)
            return nullptr;
        shown = w;
    }
    return shown;
}

QRect centred(const QSize &frameSize, const QRect &over, const QRect &room)
{
    QRect frame(QPoint(0, 0), frameSize);
    frame.moveCenter(over.isValid() ? over.center() : room.center());
    // Inside the room, the top left corner first: a title bar is never out of reach.
    if (frame.right() > room.right())
        frame.moveRight(room.right());
    if (frame.bottom() > room.bottom())
        frame.moveBottom(room.bottom());
    if (frame.left() < room.left())
        frame.moveLeft(room.left());
    if (frame.top() < room.top())
        frame.moveTop(room.top());
    return frame;
}

void centreOnOwner(QWidget *window)
{
    QWidget *owner = ownerWindow(window);
    // The screen the owner is on; the frame's area beyond the window's own is the title bar and border.
    QRect area = room(owner);
    if (owner) {
        QScreen *screen = owner->windowHandle() ? owner->windowHandle()->screen() : nullptr;
        if (screen)
            area = QRect(screen->availableGeometry().topLeft(), screen->availableGeometry().size());
    }
    const QRect frame = window->frameGeometry();
    const QSize extra(frame.width() - window->width(), frame.height() - window->height());
    const QRect place = centred(window->size() + extra, owner ? owner->frameGeometry() : QRect(), area);
    window->move(place.topLeft());
}

QScrollArea *putInScrollArea(QWidget *content)
{
    QWidget *parent = content->parentWidget();
    auto *area = new ContentScrollArea(parent);
    area->setObjectName(content->objectName() + QStringLiteral("Scroll"));
    if (QLayout *layout = parent ? parent->layout() : nullptr)
        delete layout->replaceWidget(content, area);
    area->setWidget(content);
    return area;
}

} // namespace WindowPlacement
