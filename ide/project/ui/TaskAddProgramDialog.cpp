/*
 * Shows the given rows of program and type in a tree view and keeps the program name of the
 * current row when the dialog is accepted.
 */
#include "TaskAddProgramDialog.h"

#include <QDialogButtonBox>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

TaskAddProgramDialog::TaskAddProgramDialog(const QList<QStringList> &rows, QWidget *parent)
    : QDialog(parent), m_view(new QTreeView), m_model(new QStandardItemModel(this))
{
    setObjectName(QStringLiteral("TaskAddProgramDialog"));
    setWindowTitle(tr("Add Program"));
    resize(330, 300);
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    m_view->setObjectName(QStringLiteral("treeView"));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(m_view);
    layout->addWidget(buttons);
    m_model->setHorizontalHeaderLabels({tr("program"), tr("type")});
    for (const QStringList &row : rows)
        if (row.size() >= 2)
            m_model->appendRow({new QStandardItem(row.at(0)), new QStandardItem(row.at(1))});
    m_view->setModel(m_model);
    connect(buttons, &QDialogButtonBox::accepted, this, &TaskAddProgramDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TaskAddProgramDialog::reject);
}

void TaskAddProgramDialog::accept()
{
    const QModelIndex current = m_view->currentIndex();
    // Column 0 is read whichever cell is current, so a click on the type also picks its program.
    // With no current row the dialog still accepts and selectedProgram() stays empty, which the
    // caller has to test.
    if (current.isValid())
        m_selected = m_model->index(current.row(), 0).data().toString();
    QDialog::accept();
}
