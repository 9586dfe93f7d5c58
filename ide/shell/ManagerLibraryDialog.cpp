/*
 * Shows the user libraries linked to the programming page and lets the user add or remove one. The
 * dialog keeps no list of its own: each change goes to the page, and refresh then reads the whole
 * table from it again, so row i stands for library i.
 */
#include "ManagerLibraryDialog.h"

#include "ProgrammingMainWindow.h"
#include "ProjectManager.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

ManagerLibraryDialog::ManagerLibraryDialog(QWidget *parent) : QDialog(parent), m_table(new QTableWidget(0, 2, this))
{
    m_table->setHorizontalHeaderLabels({tr("Name"), tr("Path")});
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto *link = new QPushButton(tr("Add"), this);
    auto *unlink = new QPushButton(tr("Remove"), this);
    auto *close = new QPushButton(tr("Close"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(link);
    buttons->addWidget(unlink);
    buttons->addStretch();
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_table);
    layout->addLayout(buttons);
    connect(link, &QPushButton::clicked, this, &ManagerLibraryDialog::linkLibrary);
    connect(unlink, &QPushButton::clicked, this, &ManagerLibraryDialog::unlinkSelected);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    refresh();
}

void ManagerLibraryDialog::refresh()
{
    ProgrammingMainWindow *page = ProgrammingMainWindow::instance();
    // Without a page the count is 0, so the table is emptied and the loop never uses the null
    // pointer.
    const int count = page ? page->userLibraryCount() : 0;
    m_table->setRowCount(count);
    for (int i = 0; i < count; ++i) {
        m_table->setItem(i, 0, new QTableWidgetItem(page->userLibraryName(i)));
        m_table->setItem(i, 1, new QTableWidgetItem(page->userLibraryPath(i)));
    }
}

void ManagerLibraryDialog::linkLibrary()
{
    ProgrammingMainWindow *page = ProgrammingMainWindow::instance();
    if (!page)
        return;
    const QString file = ProjectManager::askFile(tr("Select Library File"), QStringLiteral("PLC library(*.poulib)"), false);
    if (file.isEmpty())
        return;
    // Only the last suffix is cut, so motion.v2.poulib proposes motion.v2. A refused prompt, or a
    // name of blanks alone, links nothing.
    QString name = QFileInfo(file).completeBaseName();
    if (!ProjectManager::askText(tr("Link Library"), tr("Library name:"), &name) || name.trimmed().isEmpty())
        return;
    page->addUserLibrary(name.trimmed(), file);
    refresh();
}

void ManagerLibraryDialog::unlinkSelected()
{
    ProgrammingMainWindow *page = ProgrammingMainWindow::instance();
    // currentRow is -1 when no row is current. The row is passed on as the library's index, which
    // holds only while the table stays unsorted.
    const int row = m_table->currentRow();
    if (!page || row < 0)
        return;
    page->removeUserLibrary(row, false);
    refresh();
}
