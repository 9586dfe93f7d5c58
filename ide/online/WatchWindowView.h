// The watch tree: shows the watch list and accepts variables dropped from the variable tables.
#pragma once

#include <QTreeView>

class WatchWindowDelegate;
class WatchWindowManager;

class WatchWindowView : public QTreeView
{
    Q_OBJECT
public:
    explicit WatchWindowView(QWidget *parent = nullptr);
    ~WatchWindowView() override;

    void setWatchManager(WatchWindowManager *manager);
    void removeSelected();
    void moveSelectedUp();
    void moveSelectedDown();
    QModelIndexList selection() const { return selectedIndexes(); }
    WatchWindowDelegate *delegate() const { return watchDelegate; }

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    WatchWindowDelegate *watchDelegate;
    WatchWindowManager *watchManager = nullptr;
};

// The variable path a drag of the variable tables carries, or a null text when
// the data is not a well-formed dotted identifier path.
QString watchDropPath(const QByteArray &data);
