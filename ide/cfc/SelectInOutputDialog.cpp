/*
 * Gives three radio buttons the ids 0 to 2 and keeps the id of the last one clicked as the answer.
 */
#include "SelectInOutputDialog.h"

#include <QButtonGroup>

#include "ui_SelectInOutputDialog.h"

SelectInOutputDialog::SelectInOutputDialog(QWidget *parent) : QDialog(parent), ui(new Ui::SelectInOutputDialog)
{
    ui->setupUi(this);
    auto *group = new QButtonGroup(this);
    group->setExclusive(true);
    group->addButton(ui->radioButton, 0);
    group->addButton(ui->radioButton_2, 1);
    group->addButton(ui->radioButton_3, 2);
    // idClicked comes from user clicks, so without one the kind stays 0.
    connect(group, &QButtonGroup::idClicked, this, [this](int id) { m_selectedKind = id; });
}

SelectInOutputDialog::~SelectInOutputDialog() { delete ui; }
