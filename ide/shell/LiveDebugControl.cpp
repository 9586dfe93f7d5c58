/*
 * Holds whether live debug is on and whether a refresh is pending, and sets the two actions, the
 * editors' monitoring and the watch window to match. A refresh emits refreshRequested, then
 * expects the owner to call refreshBuilt after the build and refreshSent after the download. Both
 * calls do nothing unless a refresh is pending, so ordinary builds and downloads may report here
 * too.
 */
#include "LiveDebugControl.h"

#include "AppManager.h"
#include "online/Montior.h"
#include "online/VarCsvToMap.h"
#include "online/WatchWindowManager.h"
#include "tree/ProjectManager.h"

#include <QAction>
#include <QFileInfo>

LiveDebugControl::LiveDebugControl(AppManager *appManager, QAction *liveDebug, QAction *refresh, QObject *parent)
    : QObject(parent), m_appManager(appManager), m_liveDebug(liveDebug), m_refresh(refresh)
{
    m_liveDebug->setEnabled(false);
    m_refresh->setVisible(false);
    connect(m_liveDebug, &QAction::triggered, this, &LiveDebugControl::handleLiveDebugModeClick);
    connect(m_refresh, &QAction::triggered, this, &LiveDebugControl::handleRefreshLiveDebugClick);
}

LiveDebugControl::~LiveDebugControl()
{
    if (m_liveDebug)
        m_liveDebug->setEnabled(false);
}

// Switching on reads the variables of the last build first, so monitoring and the watch window
// start from the current table. The steps are skipped for parts that do not exist, but the flag
// changes and switched is emitted regardless.
void LiveDebugControl::setLiveDebug(bool on)
{
    m_liveDebugOn = on;
    ProjectManager *project = m_appManager ? m_appManager->getProjectManager() : nullptr;
    WatchWindowManager *watch = m_appManager ? m_appManager->getWatchManager() : nullptr;
    if (on) {
        if (m_appManager)
            m_appManager->compiledVariables()->parseCsv(
                QFileInfo(m_appManager->projectFilePath()).absolutePath() + QStringLiteral("/build/VARIABLES.csv"));
        if (project)
            project->setMonitorEnabled(true);
        if (watch)
            watch->startRefresh();
    } else {
        if (project)
            project->setMonitorEnabled(false);
        if (m_appManager && m_appManager->getMonitor())
            m_appManager->getMonitor()->buildRequestList();
        if (watch)
            watch->stopRefresh();
    }
    emit switched();
}

void LiveDebugControl::updateActions(bool possible)
{
    if (!m_liveDebug || !m_refresh)
        return;
    if (m_liveDebugOn) {
        // Stays enabled whatever possible says, so live debug can still be switched off.
        m_liveDebug->setEnabled(true);
        // Comes before setChecked, which has no effect on an action that is not checkable.
        m_liveDebug->setCheckable(true);
        m_liveDebug->setChecked(true);
        m_refresh->setVisible(true);
        m_refresh->setEnabled(!m_refreshPending);
    } else {
        m_liveDebug->setEnabled(possible);
        m_liveDebug->setCheckable(possible);
        m_liveDebug->setChecked(false);
        m_refresh->setVisible(false);
        m_refresh->setEnabled(false);
    }
}

bool LiveDebugControl::refreshBuilt(bool succeeded)
{
    if (!m_refreshPending)
        return false;
    // The refresh stays pending here, because refreshSent ends it after the download.
    if (succeeded)
        return true;
    if (m_refresh)
        m_refresh->setEnabled(true);
    m_refreshPending = false;
    return false;
}

void LiveDebugControl::refreshSent(bool failed)
{
    if (!m_refreshPending)
        return;
    if (!failed) {
        // Goes through off first, so monitoring and the watch refresh are stopped before they
        // start again on the newly read variables.
        if (m_liveDebugOn)
            setLiveDebug(false);
        setLiveDebug(true);
    }
    if (m_refresh)
        m_refresh->setEnabled(true);
    m_refreshPending = false;
    emit switched();
}

void LiveDebugControl::handleLiveDebugModeClick() { setLiveDebug(!m_liveDebugOn); }

void LiveDebugControl::stopLiveDebug_()
{
    if (m_liveDebugOn)
        setLiveDebug(false);
}

void LiveDebugControl::handleRefreshLiveDebugClick()
{
    m_refreshPending = true;
    QPointer<LiveDebugControl> self(this);
    emit refreshRequested();
    // A template saved by the build opens a new project: this one may be gone.
    // A build refused at once has ended the refresh already.
    if (self && m_refresh && m_refreshPending)
        m_refresh->setEnabled(false);
}
