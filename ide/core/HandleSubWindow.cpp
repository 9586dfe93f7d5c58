/*
 * Opens one sub-window for a component, reuses it while it stays open and forgets it once it
 * closes. showSubWindow builds the window and installs this object as its event filter, so a close
 * by the user passes through eventFilter, which asks the component first. closeSubWindow and
 * destroySubWindow clear m_subWindow and remove the filter before acting, so eventFilter does not
 * see those closes.
 */
#include "HandleSubWindow.h"

#include "ComponentInterfaces.h"
#include "MdiSubWindowWithComponent.h"

#include <QCloseEvent>

HandleSubWindow::HandleSubWindow(ForHandleSubWindowInterFace *component, QMdiArea *mdiArea)
    : QObject(nullptr), m_component(component), m_mdiArea(mdiArea)
{
}

HandleSubWindow::~HandleSubWindow()
{
    if (m_subWindow)
        m_subWindow->removeEventFilter(this);
}

void HandleSubWindow::showSubWindow()
{
    if (m_subWindow) {
        if (m_mdiArea)
            m_mdiArea->setActiveSubWindow(m_subWindow);
        return;
    }
    if (!m_mdiArea || !m_component)
        return;
    QWidget *widget = m_component->createSubWindowWidget(nullptr);
    auto *sub = new MdiSubWindowWithComponent(dynamic_cast<ComponentBaseInterface *>(m_component));
    sub->installEventFilter(this);
    if (widget)
        sub->setWidget(widget);
    // An accepted close also deletes the window, so the next showSubWindow asks the component for
    // a new widget.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    const QPair<QString, QIcon> title = m_component->subWindowTitleAndIcon();
    sub->setWindowTitle(title.first);
    sub->setWindowIcon(title.second);
    m_subWindow = sub;
    m_mdiArea->addSubWindow(sub);
    sub->show();
    m_mdiArea->setActiveSubWindow(sub);
}

void HandleSubWindow::closeSubWindow(bool force)
{
    if (!m_subWindow)
        return;
    if (!force && !m_component->canCloseSubWindow())
        return;
    // Forgotten first, so the close is not asked about again.
    MdiSubWindowWithComponent *sub = m_subWindow;
    m_subWindow = nullptr;
    sub->removeEventFilter(this);
    sub->close();
}

void HandleSubWindow::destroySubWindow()
{
    if (!m_subWindow)
        return;
    MdiSubWindowWithComponent *sub = m_subWindow;
    m_subWindow = nullptr;
    sub->removeEventFilter(this);
    delete sub;
}

void HandleSubWindow::updateTitle()
{
    if (!m_subWindow)
        return;
    const QPair<QString, QIcon> title = m_component->subWindowTitleAndIcon();
    m_subWindow->setWindowTitle(title.first);
    m_subWindow->setWindowIcon(title.second);
}

bool HandleSubWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_subWindow && event->type() == QEvent::Close) {
        // Returning true stops the event before the window handles it, so the window stays open
        // and m_subWindow still points to it.
        if (!m_component->canCloseSubWindow()) {
            event->ignore();
            return true;
        }
        // Cleared by hand because the deletion comes later; until then showSubWindow would
        // activate the closing window instead of building a new one.
        m_subWindow = nullptr;
        event->accept();
    }
    return QObject::eventFilter(watched, event);
}
