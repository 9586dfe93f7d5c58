// A system-parameter section in the configuration tree: a double click opens its table;
// an optional section's check box switches its download.
#pragma once

#include "core/ComponentInterfaces.h"
#include "ConfigComponentTypes.h"

#include <QObject>

class ConfigSection;
class HandleSubWindow;
class QMdiArea;

// The tree item and the window holder belong to this object and end with it, while the section is
// only referred to.
class ConfigSectionComponent : public QObject,
                               public ComponentBaseInterface,
                               public ForProjectTreeInterface,
                               public ForHandleSubWindowInterFace
{
    Q_OBJECT
public:
    ConfigSectionComponent(ConfigSection *section, QMdiArea *mdiArea);
    ~ConfigSectionComponent() override;
    int componentType() const override { return ConfigSectionComponentType; }
    TreeItemWithComponent *treeItem() override;
    void doubleClicked() override;
    QWidget *createSubWindowWidget(QWidget *parent) override;
    QPair<QString, QIcon> subWindowTitleAndIcon() override;
    ConfigSection *section() const { return m_section; }
    HandleSubWindow *subWindowHolder() const { return m_subWindow; }

private:
    // Has to outlive this object, since its name, check state and table are taken from it on
    // demand.
    ConfigSection *m_section;
    // Null until treeItem is first called, so code in this class should ask treeItem rather than
    // read the field.
    TreeItemWithComponent *m_item = nullptr;
    // Created in the constructor, so it can be used without a null check.
    HandleSubWindow *m_subWindow;
};
