// The "Pages" root of the display tree: insert a new page, paste a copied
// page, import pages from a file. Nothing done here can be undone.
#pragma once

#include "core/ComponentInterfaces.h"

#include <QObject>
#include <functional>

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

    // Replaces the page file dialog (tests).
    using FileDialog = std::function<QString(const QString &caption, const QString &filter)>;
    static void setImportFileDialog(FileDialog dialog);

public slots:
    void insertPage();
    void pastePage();
    void importPage();

private:
    DisplayManager *m_display;
    TreeItemWithComponent *m_treeItem = nullptr;
};
