// Live debug of one project and its refresh. Switched on, the compiled
// variables are read again and the editors and the watch window show the
// controller's values; switched off, they stop. A refresh builds and downloads
// the program again and then switches live debug on anew: the build and the
// download are the owner's, which reports their ends here.
#pragma once

#include <QObject>
#include <QPointer>

class AppManager;

class QAction;

class LiveDebugControl : public QObject
{
    Q_OBJECT
public:
    // liveDebug and refresh: the main window's two actions, which this control sets.
    LiveDebugControl(AppManager *appManager, QAction *liveDebug, QAction *refresh, QObject *parent = nullptr);
    ~LiveDebugControl() override;

    bool isOn() const { return m_liveDebugOn; }
    // A refresh waits for its build or its download.
    bool isRefreshPending() const { return m_refreshPending; }

    void setLiveDebug(bool on);
    // The two actions' states; possible: live debug may be switched on now.
    void updateActions(bool possible);
    // A build ended while a refresh waits: true when its download is to follow;
    // a failed build ends the refresh.
    bool refreshBuilt(bool succeeded);
    // The last file of a download ended while a refresh waits: live debug starts
    // anew unless a file failed, and the refresh ends.
    void refreshSent(bool failed);

signals:
    // Live debug or the refresh changed: the owner updates its action states.
    void switched();
    // The refresh asks for the compile action.
    void refreshRequested();

public slots:
    void handleLiveDebugModeClick();
    void handleRefreshLiveDebugClick();
    // The link was lost.
    void stopLiveDebug_();

private:
    QPointer<AppManager> m_appManager;
    QPointer<QAction> m_liveDebug, m_refresh;
    bool m_liveDebugOn = false;
    bool m_refreshPending = false;
};
