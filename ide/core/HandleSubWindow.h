// The one editor sub-window of a node: opened on demand, brought to the front
// when open, and closed only when the node allows it (or by force).
#pragma once

#include <QObject>
#include <QPointer>

#include "MdiSubWindowWithComponent.h"

class ForHandleSubWindowInterFace;

class HandleSubWindow : public QObject
{
    Q_OBJECT
public:
    HandleSubWindow(ForHandleSubWindowInterFace *component, QMdiArea *mdiArea);
    // Leaves an open sub-window to its area.
    ~HandleSubWindow() override;

    MdiSubWindowWithComponent *getSubWindow() const { return m_subWindow; }
    QMdiArea *getMdiArea() const { return m_mdiArea; }

    void showSubWindow();
    void closeSubWindow(bool force);
    // Deleted at once, for owners whose editor must not outlive them.
    void destroySubWindow();
    void updateTitle();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ForHandleSubWindowInterFace *m_component;
    QPointer<MdiSubWindowWithComponent> m_subWindow;
    QPointer<QMdiArea> m_mdiArea;
};
