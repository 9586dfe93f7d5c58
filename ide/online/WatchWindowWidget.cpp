/*
 * Joins the watch tree to its Remove, Up and Down buttons. A click on a button is passed to the
 * view, which acts on its selected row. The buttons start disabled and are switched as rows are
 * clicked or activated, so that they are on for top-level rows and off for members of groups.
 */
#include "WatchWindowWidget.h"

#include "WatchWindowManager.h"
#include "WatchWindowView.h"
#include "ui_WatchWindowWidget.h"

WatchWindowWidget::WatchWindowWidget(QWidget *parent) : QWidget(parent), ui(new Ui::WatchWindowWidget)
{
    ui->setupUi(this);
    setButtonsEnabled(false);
}

WatchWindowWidget::~WatchWindowWidget() { delete ui; }

WatchWindowView *WatchWindowWidget::view() const { return ui->treeView; }

void WatchWindowWidget::setWatchManager(WatchWindowManager *manager)
{
    if (manager)
        manager->setWidget(this);
    ui->treeView->setWatchManager(manager);
}

void WatchWindowWidget::expand(const QModelIndex &index)
{
    if (index.isValid())
        ui->treeView->expand(index);
}

void WatchWindowWidget::setButtonsEnabled(bool on)
{
    ui->removeButton->setEnabled(on);
    ui->upButton->setEnabled(on);
    ui->downButton->setEnabled(on);
}

void WatchWindowWidget::on_removeButton_clicked() { ui->treeView->removeSelected(); }

void WatchWindowWidget::on_upButton_clicked() { ui->treeView->moveSelectedUp(); }

void WatchWindowWidget::on_downButton_clicked() { ui->treeView->moveSelectedDown(); }

void WatchWindowWidget::on_treeView_clicked(const QModelIndex &)
{
    // The selection decides, not the clicked index, because a click can also leave nothing
    // selected.
    const QModelIndexList sel = ui->treeView->selection();
    if (sel.isEmpty()) {
        setButtonsEnabled(false);
        return;
    }
    const QModelIndex first = sel.first();
    // A valid parent marks a member of a group, which cannot be removed or moved by itself.
    setButtonsEnabled(!first.model() || !first.parent().isValid());
}

void WatchWindowWidget::on_treeView_activated(const QModelIndex &index)
{
    setButtonsEnabled(!index.model() || !index.parent().isValid());
}
