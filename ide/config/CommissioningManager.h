// The commissioning page of one project: the parameter branch (a mirror of the system
// parameters) and the "I/O Values" branch of its tree, the address cache of the read
// results, the read and write requests of single parameters over the link, and the
// periodic poll of the visible rows with the display refresh half a period behind it.
#pragma once

#include "ModbusAddessMonitor.h"

#include <QHash>
#include <QList>
#include <QObject>

#include <functional>

class CommissioningLink;
class CommissioningMdiArea;
class ConfigFloder;
class ConfigListBase;
class ConfigParam;
class ConfigParamComponent;
class ExtendIoMapping;
class IoMapping;
class QAction;
class QTreeWidget;
struct CommissioningCategoryNode;
struct IoMappingRecord;

class CommissioningManager : public QObject
{
    Q_OBJECT
public:
    using ExtendMappingSource = std::function<QList<ExtendIoMapping *>()>;
    enum PageAction { AutoRefreshAction, RefreshPageAction, SelectAllAction, ReadParameterAction,
                      WriteParameterAction, ReadAllAction, LoadExtendIoAction, PageActionCount };
    // The largest register read the link serves, and the registers of one multi-register write.
    static constexpr int MaxReadBytes = 250;
    static constexpr int MaxWriteRegisters = 123;

    // actions: the page's seven, in form order. The expansion mappings are asked again at
    // every rebuild of the IO branch.
    CommissioningManager(ConfigFloder *parameterRoot, IoMapping *localMapping, ExtendMappingSource extendMappings,
                         const QList<QAction *> &actions, CommissioningLink *link, QTreeWidget *tree,
                         CommissioningMdiArea *mdiArea, QObject *parent = nullptr);
    ~CommissioningManager() override;

    // The live-debug period in milliseconds, read at every connection (the settings' value
    // without a source).
    void setRefreshPeriodSource(std::function<int()> source);
    int refreshPeriod() const;

    void readParameter(ConfigParam *param);
    void writeParameter(ConfigParam *param);
    const AddressCache &addressCache() const { return m_monitor->cache(); }
    QHash<int, int> &seenCounts() { return m_seenCounts; }
    bool isOnline() const { return m_online; }
    bool isOnlineEditing() const;
    bool isAutoRefresh() const;
    CommissioningMdiArea *mdiArea() const { return m_mdiArea; }
    ModbusAddessMonitor *monitor() const { return m_monitor; }

    CommissioningCategoryNode *parameterRootNode() const { return m_parameterRoot; }
    CommissioningCategoryNode *ioValuesNode() const { return m_ioValuesRoot; }
    ConfigParamComponent *parameterRootComponent() const { return m_parameterComponent; }
    ConfigParamComponent *ioValuesComponent() const { return m_ioValuesComponent; }
    bool readTimerRunning() const { return m_readTimer != -1; }
    bool displayTimerRunning() const { return m_displayTimer != -1; }

    // A parameter for one IO channel; the caller owns it.
    static ConfigParam *createIoParameter(const IoMappingRecord &channel);
    void refreshVisibleParameters(ConfigParamComponent *component);
    void setOnline(bool connected);

signals:
    // A value typed on the page was not taken: the parameter's name and why.
    void valueRefused(const QString &name, const QString &reason);

public slots:
    void handleReadParameter();
    void handleWriteParameter();
    void handleAutoRefreshAction(bool checked);
    void handleLoadExtendIO();
    void handleModbusStateChanged(int state);
    void startSeceondTimer();

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    CommissioningCategoryNode *cloneCategory(const ConfigListBase *source, CommissioningCategoryNode *parent);
    CommissioningCategoryNode *buildIoValuesNode(IoMapping *local, const QList<ExtendIoMapping *> &extend);
    CommissioningCategoryNode *buildIoNode(const IoMapping *mapping, const QString &name);
    void reloadIoBranch();
    void addIoValuesBranch();
    ConfigParamComponent *shownComponent() const;
    void stopTimers();

    QTreeWidget *m_tree;
    CommissioningMdiArea *m_mdiArea;
    ModbusAddessMonitor *m_monitor = nullptr;
    CommissioningLink *m_link;
    CommissioningCategoryNode *m_parameterRoot = nullptr;
    ConfigParamComponent *m_parameterComponent = nullptr;
    CommissioningCategoryNode *m_ioValuesRoot = nullptr;
    ConfigParamComponent *m_ioValuesComponent = nullptr;
    ExtendMappingSource m_extendMappings;
    std::function<int()> m_refreshPeriodSource;
    IoMapping *m_localMapping;
    QHash<int, int> m_seenCounts;
    QList<QAction *> m_actions;
    int m_readTimer = -1;
    int m_displayTimer = -1;
    bool m_online = false;
    // Tells the half-period start of one connection from that of an earlier one.
    int m_connection = 0;
};
