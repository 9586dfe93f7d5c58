// The properties pane of the programming page: the name, description and pins
// of what is selected in the library pane. The page owns it; the widgets are the page's.
#pragma once

#include <QList>
#include <QObject>

#include "tree/ProjectPropertyFrame.h"

namespace Ui {
class ProgrammingMainWindow;
}
class PouInterfaceStore;
class QStandardItem;

class LibraryPropertiesPane : public QObject
{
    Q_OBJECT
public:
    // ui: the page's form, whose properties dock this fills and whose library trees it follows.
    explicit LibraryPropertiesPane(Ui::ProgrammingMainWindow &ui, QObject *parent = nullptr);

    // Where a standard function's pins are described; it outlives the page.
    void setBlockStore(PouInterfaceStore *store) { m_blockStore = store; }

public slots:
    void showTreeViewItemProperity(QStandardItem *item);
    void showTreeFolderProperty(const QString &itemText, const QString &properity);

private:
    void clearProperties();
    void showRows(const QList<PropertyRow> &rows, PropertiesTableViewModel *model, QWidget *table, QWidget *frame);

    Ui::ProgrammingMainWindow &ui;
    PouInterfaceStore *m_blockStore = nullptr;
    QList<PropertyRow> m_inOutRows;
    QList<PropertyRow> m_localRows;
    QList<PropertyRow> m_returnRows;
    PropertiesTableViewModel *m_inOutModel = nullptr;
    PropertiesTableViewModel *m_localModel = nullptr;
    PropertiesTableViewModel *m_returnModel = nullptr;
};
