/*
 * Offers eight radio buttons in one exclusive group and keeps the code of the last one clicked.
 */
#include "DialogFuncCodeSelect.h"

#include "ui_DialogFuncCodeSelect.h"

#include <QButtonGroup>

DialogFuncCodeSelect::DialogFuncCodeSelect(QWidget *parent) : QDialog(parent), ui(new Ui::DialogFuncCodeSelect)
{
    ui->setupUi(this);
    m_group = new QButtonGroup(this);
    // The group ids are the function codes themselves, so the seventh button yields 15, not 7.
    const QList<QPair<QRadioButton *, int>> buttons = {
        {ui->radioButton, 1},   {ui->radioButton_2, 2}, {ui->radioButton_3, 3},  {ui->radioButton_4, 4},
        {ui->radioButton_5, 5}, {ui->radioButton_6, 6}, {ui->radioButton_7, 15}, {ui->radioButton_8, 16}};
    for (const auto &b : buttons)
        m_group->addButton(b.first, b.second);
    // Until a click arrives, the code stays 1.
    connect(m_group, &QButtonGroup::idClicked, this, [this](int id) { m_functionCode = id; });
}

DialogFuncCodeSelect::~DialogFuncCodeSelect() { delete ui; }
