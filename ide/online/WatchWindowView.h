// The watch tree: accepts variables dropped from the variable tables and runs the refresh timer.
#pragma once

#include <QTreeView>

#include <functional>

class WatchWindowDelegate;
class WatchWindowManager;

class WatchWindowView : public QTreeView
{
    Q_OBJECT
public:
    explicit WatchWindowView(QWidget *parent = nullptr);
    ~WatchWindowView() override;

    // The live-debug refresh period in ms at the moment of asking (the process control's setting).
    static void setRefreshPeriodProvider(std::function<int()> provider);

    void setWatchManager(WatchWindowManager *manager);
    void startRefresh();
    void stopRefresh();
    void removeSelected();
    void moveSelectedUp();
    void moveSelectedDown();
    QModelIndexList selection() const { return selectedIndexes(); }
    void refreshValues();
    int refreshTimer() const { return refreshTimerId; }
    WatchWindowDelegate *delegate() const { return watchDelegate; }

protected:
    void timerEvent(QTimerEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    WatchWindowDelegate *watchDelegate;
    int refreshTimerId = -1;
    WatchWindowManager *watchManager = nullptr;
};

// The variable path a drag of the variable tables carries, or a null text when
// the data is not a well-formed dotted identifier path.
QString watchDropPath(const QByteArray &data);
