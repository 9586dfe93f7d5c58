#include "DialogPlacement.h"

#include "WindowPlacement.h"

#include <QCoreApplication>
#include <QDialog>
#include <QPointer>
#include <QShowEvent>

DialogPlacement::DialogPlacement(QObject *parent) : QObject(parent) {}

void DialogPlacement::place(QDialog *dialog, bool placedByCode)
{
    const QRect room = WindowPlacement::room(WindowPlacement::ownerWindow(dialog));
    const QSize most = room.size() - WindowPlacement::frameAllowance();
    // As large as its content asks where the room allows, never larger than the room.
    const QSize size = dialog->size().expandedTo(dialog->sizeHint()).boundedTo(most);
    if (size != dialog->size())
        dialog->resize(size);
    if (!placedByCode) {
        WindowPlacement::centreOnOwner(dialog);
        // As the toolkit does: the next opening is centred again.
        dialog->setAttribute(Qt::WA_Moved, false);
        return;
    }
    const QRect frame = dialog->frameGeometry();
    const QRect kept = WindowPlacement::centred(frame.size(), frame, room);
    if (kept.topLeft() != frame.topLeft())
        dialog->move(kept.topLeft());
}

bool DialogPlacement::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Show || event->spontaneous() || watched == m_showing)
        return false;
    auto *dialog = qobject_cast<QDialog *>(watched);
    if (!dialog || !dialog->isWindow())
        return false;
    // The dialog's own show handling comes first: it may size itself (a message box
    // does) and places itself where its code moved it or, else, where the toolkit puts it.
    const bool placedByCode = dialog->testAttribute(Qt::WA_Moved);
    QPointer<QDialog> guard(dialog);
    QDialog *outer = m_showing;
    m_showing = dialog;
    QCoreApplication::sendEvent(dialog, event);
    m_showing = outer;
    if (guard)
        place(guard, placedByCode || guard->testAttribute(Qt::WA_Moved));
    return true;
}
