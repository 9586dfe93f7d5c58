// The "Pages" root of the display tree: insert a new page, paste a copied
// page, import pages from a file. Nothing done here can be undone.
#pragma once

#include "core/ComponentInterfaces.h"

#include <QObject>

class DisplayManager;

class PageRootComponent : public QObject, public ComponentBaseInterface, public ForProjectTreeInterface
{
    Q_OBJECT
public:
    explicit PageRootComponent(DisplayManager *display);
    ~PageRootComponent() override;

    int componentType() const override { return 41; }
    TreeItemWithComponent *treeItem() override;
    void showContextMenu(const QPoint &pos) override;

public slots:
    void insertPage();
    void pastePage();
    void importPage();

private:
    DisplayManager *m_display;
    TreeItemWithComponent *m_treeItem = nullptr;
};
