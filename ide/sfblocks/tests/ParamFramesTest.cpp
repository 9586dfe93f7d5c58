// Every parameter frame through its dialog: defaults, values set and read
// back, clamping, and the fields that enable each other.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QSpinBox>

#include "sfblocks/ILogoSettings.h"
#include "sfblocks/LogoFbParamMediator.h"
#include "sfblocks/LogoParamSettingDialog.h"
#include "sfblocks/LogoSettingDialogCreator.h"
#include "sfblocks/LogoSwFrame.h"

namespace {

// The tests count on getting the same dialog for the same key each time, so widget state carries
// over from one call to the next.
LogoParamSettingDialog *dialogOf(const char *key)
{
    return LogoSettingDialogCreator::instance()->dialogForType(QString::fromLatin1(key));
}

// the frame's value for name after the map was shown
QString shown(const char *key, const QMap<QString, QString> &values, const char *name)
{
    // A missing dialog or frame gives a marker text, which keeps it apart from the empty string
    // that an unregistered name returns.
    LogoParamSettingDialog *d = dialogOf(key);
    if (!d || !d->settings())
        return QStringLiteral("<no frame>");
    d->settings()->setParamValues(values);
    return d->settings()->paramValue(QString::fromLatin1(name));
}

// Finds a widget by its object name in the form, at any depth. The result is null if the dialog is
// missing or if no child has both that name and type T.
template<typename T> T *child(const char *key, const char *name)
{
    LogoParamSettingDialog *d = dialogOf(key);
    return d ? d->findChild<T *>(QString::fromLatin1(name)) : nullptr;
}

} // namespace

// Loads an empty map into each frame and checks what it then reports. Despite the test's name,
// some defaults are not zero: the pulse count is 1, the filter's sample count 8 and the first year
// 2000.
TEST(ParamFrames, DefaultsAreTheWidgetsZeroStates)
{
    struct Case
    {
        const char *key, *name, *value;
    };
    const std::vector<Case> cases {
        {"On_Delay", "T", "T#0h0m0s0ms"},
        {"EdgeTriggered_WipingRelay", "PulseCycles", "1"},
        {"Stopwatch", "TimeBase", "0"},
        {"Hours_Counter", "Output_Set", "false"},
        {"UpDown_Counter", "StartValue", "0"},
        {"Weekly_Timer", "OnTimeHours_Cams3", "0"},
        {"Yearly_Timer", "RecurrenceRange_Begin", "2000"},
        {"Yearly_Timer", "OnDate_Month", "0"},
        {"Pulse_Relay", "Priority_Set", "false"},
        {"Analog_Amplifier", "Gain", "0.00"},
        {"Analog_Filter", "NumberOfSamples", "8"},
        {"Analog_MUX", "V4", "0"},
        {"Analog_Ramp", "SpeedOfChange", "1"},
        {"AverageValue", "SamplingTime_Value", "1"},
        {"MathematicInstruction", "Output_Set", "false"},
        {"MaxMin", "Reset_Control", "false"},
        {"PWM", "PeriodicTime", "T#0h0m0s0ms"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(shown(c.key, {}, c.name), c.value) << c.key << " " << c.name;
}

// Gives one parameter at a time and compares the text read back, which may differ from the text
// given.
TEST(ParamFrames, ValuesSetReadBackAndClamped)
{
    struct Case
    {
        const char *key, *name, *given, *value;
    };
    // Spin boxes cut to the nearest limit, so 75 minutes gives 59 and -3 gives 0. Lists fall back
    // to their default instead: 12 pulses gives 1, not 9. Times are normalised, so 90 s becomes 1
    // m 30 s, gains are rounded to two decimals, so 2.3456 becomes 2.35, and TRUE in any of the
    // listed spellings reads back as true.
    const std::vector<Case> cases {
        {"Off_Delay", "T", "T#0h0m2s0ms", "T#0h0m2s0ms"},
        {"OnOff_Delay", "TL", "T#90s", "T#0h1m30s0ms"},
        {"EdgeTriggered_WipingRelay", "PulseCycles", "12", "1"},
        {"EdgeTriggered_WipingRelay", "PulseCycles", "9", "9"},
        {"Stopwatch", "TimeBase", "7", "0"},
        {"Stopwatch", "TimeBase", "3", "3"},
        {"Hours_Counter", "MaintenanceInterval_Minutes", "75", "59"},
        {"Hours_Counter", "MaintenanceInterval_Minutes", "-3", "0"},
        {"Hours_Counter", "Output_Set", "TRUE", "true"},
        {"Threshold_Trigger", "Threshold_On", "12000", "9999"},
        {"UpDown_Counter", "Threshold_On", "12000", "12000"},
        {"UpDown_Counter", "StartValue", "1000000", "999999"},
        {"Weekly_Timer", "OnTimeHours_Cams2", "24", "23"},
        {"Weekly_Timer", "OffTimeMinutes_Cams1", "75", "59"},
        {"Weekly_Timer", "Friday_Cams3", "TRUE", "true"},
        {"Yearly_Timer", "RecurrenceRange_End", "2150", "2099"},
        {"Yearly_Timer", "RecurrenceRange_Begin", "1999", "2000"},
        {"Yearly_Timer", "OffDate_Day", "32", "31"},
        {"Pulse_Relay", "Priority_Set", "True", "true"},
        {"Analog_Comparator", "Offset", "10001", "10000"},
        {"Analog_Watchdog", "Threshold_Lower", "-1", "0"},
        {"Analog_Comparator", "Threshold_Off", "-20000", "-20000"},
        {"Analog_ThresholdTrigger", "Gain", "-10", "-10.00"},
        {"Analog_DifferentialTrigger", "Gain", "12.5", "10.00"},
        {"Analog_Amplifier", "Offset", "-10000", "-1000"},
        {"Analog_Amplifier", "Gain", "2.3456", "2.35"},
        {"Analog_Filter", "NumberOfSamples", "64", "64"},
        {"Analog_Filter", "NumberOfSamples", "512", "8"},
        {"Analog_MUX", "V4", "32767", "32767"},
        {"Analog_MUX", "V1", "32768", "32767"}, // an INT: no 32768
        {"Analog_MUX", "V2", "-40000", "-32768"},
        {"Analog_Ramp", "Level1", "30000", "20000"},
        {"Analog_Ramp", "StartStopOffset", "-5", "0"},
        {"Analog_Ramp", "Gain", "0.5", "0.50"},
        {"AverageValue", "SamplingTime_Value", "500", "365"},
        {"AverageValue", "SamplingTime_Type", "4", "0"},
        {"MathematicInstruction", "Operator_V1", "4", "0"},
        {"MathematicInstruction", "Priority_V3", "2", "2"},
        {"MathematicInstruction", "V2", "40000", "32767"},
        {"MathematicInstruction", "Output_Set", "True", "true"},
        {"MaxMin", "Mode", "5", "3"},
        {"PWM", "Gain", "-12", "-10.00"},
        {"PWM", "Range_Min", "100", "100"},
    };
    // The map holds just the parameter under test, so a failure cannot come from another value in
    // it.
    for (const Case &c : cases)
        EXPECT_EQ(shown(c.key, {{c.name, c.given}}, c.name), c.value) << c.key << " " << c.name << " " << c.given;
    // a name a frame does not register reads empty; an empty value leaves the default
    EXPECT_EQ(shown("Asynchronous_PulseGenerator", {{"PulseCycles", "3"}}, "PulseCycles"), "");
    // Names are case-sensitive: Gain is registered, gain is not.
    EXPECT_EQ(shown("Analog_Amplifier", {{"gain", "2"}}, "gain"), "");
    // The order of these two checks matters: after 500 has been loaded, an empty text must bring
    // back 0 rather than leave the earlier value.
    EXPECT_EQ(shown("Analog_Amplifier", {{"Offset", "500"}}, "Offset"), "500");
    EXPECT_EQ(shown("Analog_Amplifier", {{"Offset", ""}}, "Offset"), "0");
    // These two frames exist, so settings() is there, but they register no names.
    EXPECT_TRUE(dialogOf("Latching_Relay")->settings()->paramNames().isEmpty());
    EXPECT_TRUE(dialogOf("Shift_Register")->settings()->paramNames().isEmpty());
    LogoSwFrame spare;
    EXPECT_EQ(spare.paramNames(), QStringList {"TimeType"});
}

// Covers what the constructor arguments of the shared frames change: the title of the time group,
// and whether the pulse row is there.
TEST(ParamFrames, OnDelayTitlesAndPulseCycleRow)
{
    const std::vector<std::pair<const char *, const char *>> titles {
        {"On_Delay", "On_Delay"}, {"Off_Delay", "Off_Delay"}, {"Wiping_Relay", "Off Time(TL)"},
        {"Retentive_OnDelay", "On_Relay"}};
    for (auto &[key, title] : titles) {
        auto *g = child<QGroupBox>(key, "groupBox");
        ASSERT_TRUE(g) << key;
        EXPECT_EQ(g->title(), title);
    }
    // isVisible is false for every child of a window that is not shown, so without this call the
    // next check would pass even if the row had not been hidden.
    dialogOf("Asynchronous_PulseGenerator")->show();
    EXPECT_FALSE(child<QGroupBox>("Asynchronous_PulseGenerator", "groupBox_Cyc")->isVisible());
    dialogOf("Asynchronous_PulseGenerator")->hide();
}

// Runs the same checks on both switch frames, since they use the same object names for the check
// box and the pre-warning groups.
TEST(ParamFrames, PreWarningSwitchRestsTheFieldsAndKeepsItsState)
{
    for (const char *key : {"StairwayLightingSwitch", "MultipleFunctionSwitch"}) {
        // Adds the block type to any failure message inside the loop.
        SCOPED_TRACE(key);
        auto *box = child<QCheckBox>(key, "checkBox");
        auto *ti = child<QGroupBox>(key, "groupBox_TI");
        auto *til = child<QGroupBox>(key, "groupBox_TIL");
        // Stops here if a widget was renamed in the form, before the pointers are used.
        ASSERT_TRUE(box && ti && til);
        EXPECT_TRUE(ti->isEnabled());
        // setChecked emits stateChanged just as a click does, so the slot runs at once and the
        // groups can be checked on the next lines.
        box->setChecked(true);
        EXPECT_FALSE(ti->isEnabled());
        EXPECT_FALSE(til->isEnabled());
        // the next block shows its own values with the switch as it was; disabled fields are still read
        EXPECT_EQ(shown(key, {{"TI", "T#0h0m5s0ms"}}, "TI"), "T#0h0m5s0ms");
        // The box has no parameter name, so loading the map above did not touch it.
        EXPECT_TRUE(box->isChecked());
        // Also leaves the shared dialog with its fields enabled for later use.
        box->setChecked(false);
        EXPECT_TRUE(ti->isEnabled());
        EXPECT_TRUE(til->isEnabled());
    }
}

// Follows the disable flags from loaded values through the slots to the time groups, and checks
// that hidden state never replaces the numbers.
TEST(ParamFrames, WeeklyDisableBoxesRestTheirTimes)
{
    // Loads an empty map to reset the shared dialog; the returned value is not used.
    shown("Weekly_Timer", {}, "PulseOut_EN");
    for (int cam = 1; cam <= 3; ++cam)
        for (const char *kind : {"On", "Off"}) {
            // Builds the object name from its parts: On and 2 give groupBox_OnTimer_Cams2.
            const QByteArray box = QStringLiteral("groupBox_%1Timer_Cams%2").arg(kind).arg(cam).toLatin1();
            EXPECT_TRUE(child<QGroupBox>("Weekly_Timer", box.constData())->isEnabled()) << box.constData();
        }
    // 3 cams with 13 names each, plus the pulse flag.
    EXPECT_EQ(dialogOf("Weekly_Timer")->settings()->paramNames().size(), 40);
    // The hour is loaded together with the flag that disables its group, and 7 must survive.
    EXPECT_EQ(shown("Weekly_Timer", {{"OffTimeDisabled_Cams2", "true"}, {"OffTimeHours_Cams2", "7"}}, "OffTimeHours_Cams2"),
        "7");
    auto *offBox = child<QGroupBox>("Weekly_Timer", "groupBox_OffTimer_Cams2");
    EXPECT_FALSE(offBox->isEnabled());
    // Enabling the group again must not reset the hour either, as the check two lines down shows.
    child<QCheckBox>("Weekly_Timer", "checkBox_OffTimeDisabled_Cams2")->setChecked(false);
    EXPECT_TRUE(offBox->isEnabled());
    EXPECT_EQ(dialogOf("Weekly_Timer")->settings()->paramValue("OffTimeHours_Cams2"), "7");
    // a new block starts with every time box enabled again
    shown("Weekly_Timer", {{"OffTimeDisabled_Cams2", "true"}}, "PulseOut_EN");
    // The empty map returns the flag to false; that change fires the slot, which enables the
    // group.
    shown("Weekly_Timer", {}, "PulseOut_EN");
    EXPECT_TRUE(offBox->isEnabled());
}

TEST(ParamFrames, YearlyMonthlyUsesTheDaysAlone)
{
    // Just the monthly flag is loaded, so the yearly value read here can come from nowhere but the
    // slot.
    EXPECT_EQ(shown("Yearly_Timer", {{"RecurrencePattern_Monthly", "true"}}, "RecurrencePattern_Yearly"), "true");
    auto *yearly = child<QCheckBox>("Yearly_Timer", "checkBox_RecurrencePattern_Yearly");
    auto *onMonth = child<QSpinBox>("Yearly_Timer", "spinBox_OnDate_Month");
    auto *offMonth = child<QSpinBox>("Yearly_Timer", "spinBox_OffDate_Month");
    EXPECT_FALSE(yearly->isEnabled());
    EXPECT_FALSE(onMonth->isEnabled());
    EXPECT_FALSE(offMonth->isEnabled());
    // Releases the locked fields; yearly stays checked because the slot never clears it.
    child<QCheckBox>("Yearly_Timer", "checkBox_RecurrencePattern_Monthly")->setChecked(false);
    EXPECT_TRUE(yearly->isEnabled());
    EXPECT_TRUE(yearly->isChecked());
    EXPECT_TRUE(onMonth->isEnabled());
    // no relation is enforced: month 2, day 31 stays
    EXPECT_EQ(shown("Yearly_Timer", {{"OnDate_Month", "2"}, {"OnDate_Day", "31"}}, "OnDate_Day"), "31");
    // Without a monthly flag in the map the month inputs remain usable.
    EXPECT_TRUE(onMonth->isEnabled());
}
