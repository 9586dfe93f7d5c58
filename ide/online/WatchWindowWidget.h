// The shared watch window: the watch tree with its Remove, Up and Down buttons.
#pragma once

#include <QModelIndex>
#include <QWidget>

namespace Ui {
// Declared ahead so that users of this header do not depend on the class generated from the form.
class WatchWindowWidget;
}
class WatchWindowManager;
class WatchWindowView;

class WatchWindowWidget : public QWidget
{
    Q_OBJECT
public:
    explicit WatchWindowWidget(QWidget *parent = nullptr);
    ~WatchWindowWidget() override;

    void setWatchManager(WatchWindowManager *manager);
    void expand(const QModelIndex &index);
    void setButtonsEnabled(bool on);
    WatchWindowView *view() const;

private slots:
    // setupUi connects these slots by their names, on_<object>_<signal>; renaming a slot or its
    // widget in the form breaks the connection without a compile error.
    void on_removeButton_clicked();
    void on_upButton_clicked();
    void on_downButton_clicked();
    void on_treeView_clicked(const QModelIndex &index);
    void on_treeView_activated(const QModelIndex &index);

private:
    Ui::WatchWindowWidget *ui;
};
