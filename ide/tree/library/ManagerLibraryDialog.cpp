/*
 * Changes the owner's list of links and tells the table model before and after each change, so
 * that the view rereads it. The dialog keeps no copy of the list, and without an owner neither
 * button changes anything.
 */
#include "ManagerLibraryDialog.h"

#include "LibraryManagerModel.h"
#include "LinkLibraryDialog.h"
#include "UserLibraryLinks.h"
#include "foundation/UserPrompts.h"
#include "ui_ManagerLibraryDialog.h"

#include <QFile>
#include <QHeaderView>

#include <algorithm>

ManagerLibraryDialog::ManagerLibraryDialog(UserLibraryLinks *owner, UserPrompts &prompts, QWidget *parent)
    : QDialog(parent), ui(new Ui::ManagerLibraryDialog), m_owner(owner), m_model(nullptr), m_prompts(prompts)
{
    ui->setupUi(this);
    m_model = new LibraryManagerModel(this, this);
    ui->tableView->setModel(m_model);
    ui->tableView->horizontalHeader()->setStretchLastSection(true);
}

ManagerLibraryDialog::~ManagerLibraryDialog() { delete ui; }

void ManagerLibraryDialog::on_pushButton_Add_clicked()
{
    LinkLibraryDialog link(m_prompts);
    if (m_prompts.exec(&link) != QDialog::Accepted || !m_owner)
        return;
    // Opened only to find out whether the file can be read; if not, no link is added.
    QFile file(link.linkPath());
    if (!file.open(QIODevice::ReadOnly))
        return;
    file.close();
    m_model->beginResetModel();
    m_owner->addUserLibrary(link.linkName(), link.linkPath());
    m_model->endResetModel();
}

void ManagerLibraryDialog::on_pushButton_clicked()
{
    QList<int> rows;
    // A row counts once, however many of its cells are selected: a second entry would remove the
    // link that moved up into its place.
    for (const QModelIndex &index : ui->tableView->selectionModel()->selectedIndexes())
        if (!rows.contains(index.row()))
            rows << index.row();
    // From the highest row down, so that the rows still to go keep their numbers.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    for (int row : qAsConst(rows)) {
        if (!m_owner || row >= m_owner->userLibraryCount())
            continue;
        // Must come before the owner's list changes, because the view still relies on the old rows
        // here; the rows are announced singly, as they need not be adjacent.
        m_model->beginRemoveRows(QModelIndex(), row, row);
        m_owner->removeUserLibrary(row, false);
        m_model->endRemoveRows();
    }
}
