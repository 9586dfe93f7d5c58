// The one sub-window of the commissioning page; closing it keeps its editor for the next
// table and leaves the area showing nothing.
#pragma once

#include <QMdiSubWindow>

class CommissioningSubWindow : public QMdiSubWindow
{
    Q_OBJECT
public:
    using QMdiSubWindow::QMdiSubWindow;

protected:
    void closeEvent(QCloseEvent *event) override;
};
