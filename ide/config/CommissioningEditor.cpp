/*
 * Fills a widget with the parameter table and passes the model on to it. The model is only pointed
 * to and may be null.
 */
#include "CommissioningEditor.h"

#include "CommissioningTableView.h"
#include "ConfigParamModel.h"

#include <QHBoxLayout>
#include <QHeaderView>

CommissioningEditor::CommissioningEditor(QWidget *parent) : QWidget(parent), m_view(new CommissioningTableView(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(m_view);
    setLayout(layout);
}

void CommissioningEditor::setModel(ConfigParamModel *model)
{
    m_model = model;
    m_view->setModel(model);
    if (model) {
        // The header has columns only once a model is set, so the widths come after it.
        m_view->horizontalHeader()->resizeSection(ConfigParamModel::NameColumn, 180);
        m_view->horizontalHeader()->resizeSection(ConfigParamModel::DefaultColumn, 150);
        m_view->horizontalHeader()->resizeSection(ConfigParamModel::DescriptionColumn, 400);
    }
}
