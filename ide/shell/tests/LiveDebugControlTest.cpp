// Live debug and its refresh on the two real actions, without a project: the
// actions' states, the toggle, the refresh through its build and download, a
// failed build or file, the lost link, and a refresh whose build closes the
// project.
#include "shell/LiveDebugControl.h"

#include <QAction>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace {

struct Actions
{
    QAction liveDebug {QStringLiteral("Live debug"), nullptr};
    QAction refresh {QStringLiteral("Refresh"), nullptr};
};

TEST(LiveDebugControl, ActionStatesFollowTheModeAndWhetherItIsPossible)
{
    Actions a;
    a.liveDebug.setEnabled(true);
    a.refresh.setVisible(true);
    auto control = std::make_unique<LiveDebugControl>(nullptr, &a.liveDebug, &a.refresh);
    EXPECT_FALSE(a.liveDebug.isEnabled());
    EXPECT_FALSE(a.refresh.isVisible());

    control->updateActions(true);
    EXPECT_TRUE(a.liveDebug.isEnabled());
    EXPECT_TRUE(a.liveDebug.isCheckable());
    EXPECT_FALSE(a.liveDebug.isChecked());
    EXPECT_FALSE(a.refresh.isVisible());
    control->updateActions(false);
    EXPECT_FALSE(a.liveDebug.isEnabled());
    EXPECT_FALSE(a.liveDebug.isCheckable());

    QSignalSpy switched(control.get(), &LiveDebugControl::switched);
    control->updateActions(true);
    a.liveDebug.trigger();
    EXPECT_TRUE(control->isOn());
    EXPECT_EQ(switched.count(), 1);
    control->updateActions(false);
    EXPECT_TRUE(a.liveDebug.isEnabled());
    EXPECT_TRUE(a.liveDebug.isChecked());
    EXPECT_TRUE(a.refresh.isVisible());
    EXPECT_TRUE(a.refresh.isEnabled());

    // The link lost: off once, and nothing more when already off.
    control->stopLiveDebug_();
    EXPECT_FALSE(control->isOn());
    control->stopLiveDebug_();
    EXPECT_EQ(switched.count(), 2);
    control->updateActions(true);
    EXPECT_FALSE(a.refresh.isVisible());
    EXPECT_FALSE(a.refresh.isEnabled());

    control.reset();
    EXPECT_FALSE(a.liveDebug.isEnabled());
}

TEST(LiveDebugControl, RefreshRunsThroughBuildAndDownload)
{
    Actions a;
    LiveDebugControl control(nullptr, &a.liveDebug, &a.refresh);
    QSignalSpy requested(&control, &LiveDebugControl::refreshRequested);
    QSignalSpy switched(&control, &LiveDebugControl::switched);
    control.setLiveDebug(true);
    control.updateActions(true);

    // Nothing waits: the ends of builds and downloads change nothing.
    EXPECT_FALSE(control.refreshBuilt(true));
    switched.clear();
    control.refreshSent(false);
    EXPECT_EQ(switched.count(), 0);

    // A failed build ends the refresh.
    a.refresh.trigger();
    EXPECT_EQ(requested.count(), 1);
    EXPECT_TRUE(control.isRefreshPending());
    EXPECT_FALSE(a.refresh.isEnabled());
    control.updateActions(true);
    EXPECT_FALSE(a.refresh.isEnabled());
    EXPECT_FALSE(control.refreshBuilt(false));
    EXPECT_FALSE(control.isRefreshPending());
    EXPECT_TRUE(a.refresh.isEnabled());
    EXPECT_TRUE(control.isOn());

    // A good build asks for the download; its end switches live debug off and on.
    a.refresh.trigger();
    EXPECT_TRUE(control.refreshBuilt(true));
    EXPECT_TRUE(control.isRefreshPending());
    switched.clear();
    control.refreshSent(false);
    EXPECT_EQ(switched.count(), 3);
    EXPECT_TRUE(control.isOn());
    EXPECT_FALSE(control.isRefreshPending());
    EXPECT_TRUE(a.refresh.isEnabled());

    // A failed file leaves live debug as it was, here off.
    control.setLiveDebug(false);
    a.refresh.trigger();
    EXPECT_TRUE(control.refreshBuilt(true));
    control.refreshSent(true);
    EXPECT_FALSE(control.isOn());
    EXPECT_FALSE(control.isRefreshPending());
    EXPECT_TRUE(a.refresh.isEnabled());

    // A good download switches it on when it was off.
    a.refresh.trigger();
    EXPECT_TRUE(control.refreshBuilt(true));
    control.refreshSent(false);
    EXPECT_TRUE(control.isOn());
    EXPECT_EQ(requested.count(), 4);
}

TEST(LiveDebugControl, RefreshWhoseBuildClosesTheProject)
{
    Actions a;
    auto *control = new LiveDebugControl(nullptr, &a.liveDebug, &a.refresh);
    QObject::connect(control, &LiveDebugControl::refreshRequested, control, [control] { delete control; });
    control->setLiveDebug(true);
    control->updateActions(true);
    EXPECT_TRUE(a.refresh.isEnabled());
    a.refresh.trigger();
    // The control went during the request: the action is left as it was.
    EXPECT_TRUE(a.refresh.isEnabled());
}

} // namespace
