/*
 * Builds the table view for a section and drives the model's undo stack from the keyboard.
 */
#include "ConfigSectionTableView.h"

#include "ConfigSectionDelegate.h"
#include "ConfigSectionModel.h"
#include "NormalConfigManager.h"

#include <QHeaderView>
#include <QKeyEvent>

ConfigSectionTableView *ConfigSectionTableView::create(ConfigSection *section)
{
    auto *view = new ConfigSectionTableView;
    // The model comes first: without it the header has no sections to resize.
    view->setModel(section->model());
    view->horizontalHeader()->resizeSection(ConfigSectionModel::NameColumn, 200);
    view->horizontalHeader()->resizeSection(ConfigSectionModel::ValueColumn, 150);
    view->horizontalHeader()->resizeSection(ConfigSectionModel::DescriptionColumn, 400);
    // The view does not own its delegate; the parent given here deletes it.
    view->setItemDelegate(new ConfigSectionDelegate(view));
    return view;
}

void ConfigSectionTableView::keyPressEvent(QKeyEvent *event)
{
    if (auto *m = qobject_cast<ConfigSectionModel *>(model())) {
        if (event->key() == Qt::Key_Y)
            m->undoStack()->redo();
        else if (event->key() == Qt::Key_Z)
            m->undoStack()->undo();
    }
    QTableView::keyPressEvent(event);
}
