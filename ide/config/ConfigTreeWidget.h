// The configuration page's tree: a left click on an item empties the catalogue dock
// before the item's node runs, so that only the clicked node's catalogue is shown.
#pragma once

#include "core/TreeWidgetHandleComponent.h"

#include <QPointer>

#include <QDockWidget>

class ConfigTreeWidget : public TreeWidgetHandleComponent
{
    Q_OBJECT
public:
    explicit ConfigTreeWidget(QWidget *parent = nullptr);
    void setCatalogDock(QDockWidget *dock) { m_catalogDock = dock; }
    QDockWidget *catalogDock() const { return m_catalogDock; }

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    QPointer<QDockWidget> m_catalogDock;
};
