// One row of the watch list: a group (a function-block instance) or a watched variable.
#pragma once

#include <QList>
#include <QString>

class WatchWindowManager;

enum WatchItemType { VarItem = 1, PouItem = 2 };

class WatchItem
{
public:
    explicit WatchItem(WatchWindowManager *manager);
    ~WatchItem();
    // A row owns its children and deletes them, so a copy would delete the same children twice.
    WatchItem(const WatchItem &) = delete;
    WatchItem &operator=(const WatchItem &) = delete;

    QString getName() const { return name; }
    void setName(const QString &text) { name = text; }
    WatchItemType getItemType() const { return itemType; }
    void setItemType(WatchItemType type) { itemType = type; }
    bool getCanWrite() const { return canWrite; }
    void setCanWrite(bool on) { canWrite = on; }

    QString varName;
    QString valueText;
    // Debug index in the last build. Rows with a negative index are left out of the request to the
    // monitor.
    qint32 varIndex = -1;
    WatchItemType itemType = VarItem;
    // Null for a top-level row; the link upwards does not own.
    WatchItem *parent = nullptr;
    QList<WatchItem *> children;
    WatchWindowManager *manager;
    QString name;
    bool canWrite = false;
};
