// The MDI sub-window of an editor, and the tabbed MDI area of the work pages.
#pragma once

#include <QMdiArea>
#include <QMdiSubWindow>

#include "project/VantixEvent.h"

// Ties an MDI sub-window to the component it edits, so that the area can get from an activated tab
// back to that component.
class ComponentBaseInterface;

class MdiSubWindowWithComponent : public QMdiSubWindow
{
    Q_OBJECT
public:
    explicit MdiSubWindowWithComponent(ComponentBaseInterface *component);
    ComponentBaseInterface *getComponent() const { return m_component; }

private:
    // Not deleted here, and null when the creator's cast to ComponentBaseInterface fails.
    ComponentBaseInterface *m_component;
};

class MyMdiArea : public QMdiArea, public VantixEventInterface
{
    Q_OBJECT
public:
    explicit MyMdiArea(QWidget *parent = nullptr);
    void handleVantixEvent(VantixEvent *event) override;
    void setEventParent(VantixEventInterface *parent) { m_eventParent = parent; }
    VantixEventInterface *eventParent() const { return m_eventParent; }

public slots:
    void handleActivated(QMdiSubWindow *window);

private:
    // Not owned; while null, handleVantixEvent drops events and handleActivated sends none.
    VantixEventInterface *m_eventParent = nullptr;
};
