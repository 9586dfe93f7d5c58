// The watch list of one open project: its items, their debug indices from the
// compiled-variable table, the live values from the monitor and "watch.xml".
// While refreshing it asks the monitor for the values at each period and shows
// each answer as it arrives, and at each period what the monitor holds.
#pragma once

#include "WatchItem.h"
#include "foundation/PartlyReadFile.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

class Montior;
class PouInterfaceStore;
class Project;
class QDomDocument;
class QDomElement;
class UserPrompts;
class VarCsvToMap;
class WatchWindowModel;
class WatchWindowWidget;

class WatchWindowManager : public QObject
{
    Q_OBJECT
public:
    explicit WatchWindowManager(QObject *parent = nullptr);
    ~WatchWindowManager() override;

    // A protected "watch.xml" asks for its password and tells of failures through prompts.
    // compiled: the project's variable table the items find their debug indices in; it
    // outlives the manager. Without one no item has an index but the one its file stored.
    static WatchWindowManager *create(const QString &projectFilePath, const QString &password, UserPrompts &prompts,
                                      const VarCsvToMap *compiled = nullptr);
    // The monitor that reads the values, the owner's; its answers show while refreshing.
    void setMonitor(Montior *monitor);
    // The refresh period in ms at the moment a refresh starts; the settings' without one.
    void setRefreshPeriod(std::function<int()> period);

    // A "watch.xml" read only in part is kept as "watch.xml.unread" once read, and the user told.
    void loadXml(const QString &projectFilePath, const QString &password, UserPrompts &prompts);
    // What of "watch.xml" was not read, and where it is kept.
    const PartlyReadFile &partlyRead() const { return readNotes; }
    // Before a save writes over path: false, with the reason, while what was not read is not kept.
    bool keepBeforeWrite(FileWriteBatch &batch, const QString &path, UserPrompts *prompts, QString *error)
    {
        return readNotes.keepBeforeWrite(batch, path, prompts, error);
    }
    QDomDocument toXmlDocument() const;
    QByteArray toXml() const;
    // Plain text; false when the file could not be written.
    bool saveXml(const QString &targetPath, QString *error = nullptr) const;
    WatchWindowModel *watchModel() const { return model; }
    void setProject(Project *project) { openProject = project; }
    void setWidget(WatchWindowWidget *widget);

    void insertVariable(const QString &path);
    void addVariable(const QString &path);
    void addMembers(const QString &typeName, const QString &path, WatchItem *parentItem, int depth = 0);
    void addVariableToPouTree(const QString &path);
    WatchItem *createPouItem(const QString &name, WatchItem *parentItem);
    WatchItem *createVarItem(const QString &varName, const QString &name, bool canWrite, WatchItem *parentItem);

    qint32 lookupVarIndex(const QString &path) const;
    void resolveVariableIndices();
    QString memberType(const QString &typeName, const QString &memberName) const;
    QString resolveVariableType(const QString &path) const;

    void startRefresh();
    // Every row without a value: a value no longer read is not shown as if it were live.
    void stopRefresh();
    const QTimer &refreshTimer() const { return pollTimer; }

    void requestValues();
    void refreshValues();
    // Every row without a value, until values are read again.
    void clearValues();
    QString valueText(qint32 index) const;
    QList<int> varIndexList() const;
    // A refused write is told by writeRefused, with the variable's name.
    void writeValue(qint32 index, const QString &valueText, const QString &name = QString());

    void removeItem(WatchItem *item, int row);
    void moveUp(WatchItem *item, int row);
    void moveDown(WatchItem *item, int row);

    int topLevelCount() const { return topLevelItems.size(); }
    void topLevelRowOf(WatchItem *item, int &row) const;

    QList<WatchItem *> topLevelItems;

signals:
    // Why a value typed for the named variable was not written, in words.
    void writeRefused(const QString &name, const QString &reason);

private:
    void readChildren(const QDomElement &element, WatchItem *group, int depth);
    WatchItem *readVarItem(const QDomElement &element, WatchItem *parentItem);
    PouInterfaceStore *blockStore() const;
    void fillGroup(WatchItem *group, const QString &typeName, const QString &path, int depth);
    // The rows of an array's elements or a structure's members as the last build lists them.
    QMap<qint32, QString> elementsOf(const QString &path) const;
    bool addElementRows(WatchItem *group, const QString &path);
    void becomeElementGroup(WatchItem *item);
    void showChangedValues(const QList<int> &indices);
    // Every row shows the text the monitor holds for it; only the rows whose text changes are announced.
    void showHeldValues();
    void showValues(const std::function<bool(qint32)> &wanted);
    void poll();

    WatchWindowModel *model = nullptr;
    QString watchFilePath;
    PartlyReadFile readNotes;
    Project *openProject = nullptr;
    const VarCsvToMap *compiled = nullptr;
    QPointer<WatchWindowWidget> attachedWidget;
    QPointer<Montior> monitor;
    std::function<int()> refreshPeriod;
    QTimer pollTimer;
};
