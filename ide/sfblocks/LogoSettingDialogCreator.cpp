/*
 * Turns a block's type name into a filled dialog. createDialog asks dialogForType, which looks in
 * the cache and otherwise tries the timer, counter, relay and analog key tables in that order. The
 * create method of the matching group switches on the key's number and wraps the right frame in a
 * new dialog, which is then cached. Blocks of one type share one dialog, so its fields show the
 * block loaded last. The cached dialogs are deleted when the application quits.
 */
#include "LogoSettingDialogCreator.h"

#include <QCoreApplication>

#include "LogoFbParamMediator.h"
#include "LogoParamSettingDialog.h"
#include "LogoSettingFrames.h"
#include "iLogoFb.h"

// The application object must exist before the first use of the creator, or the clean-up at quit
// is not connected.
LogoSettingDialogCreator::LogoSettingDialogCreator()
{
    // the dialogs have no parent: they must go while the widgets still may
    if (QCoreApplication::instance())
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &LogoSettingDialogCreator::clear);
}

LogoSettingDialogCreator *LogoSettingDialogCreator::instance()
{
    // Made on the first call and held by pointer, so no destructor runs for it during static
    // destruction, when Qt may already be gone.
    static LogoSettingDialogCreator *creator = new LogoSettingDialogCreator;
    return creator;
}

void LogoSettingDialogCreator::clear()
{
    // Dialog pointers handed out earlier are invalid after this. The map is emptied too, so a
    // later request builds a new dialog instead of finding a deleted one.
    qDeleteAll(m_cache);
    m_cache.clear();
}

// A second call for another block of the same type returns the same pointer and overwrites the
// fields, so the first block's edits must be saved before it.
LogoParamSettingDialog *LogoSettingDialogCreator::createDialog(iLogoFb *block)
{
    LogoParamSettingDialog *dialog = dialogForType(block->blockTypeName());
    if (dialog)
        dialog->loadFrom(block);
    return dialog;
}

LogoParamSettingDialog *LogoSettingDialogCreator::dialogForType(const QString &key)
{
    // value() gives null for a key not in the map, so a miss falls through to building.
    if (LogoParamSettingDialog *d = m_cache.value(key))
        return d;
    LogoParamSettingDialog *d = nullptr;
    // The first table that contains the key decides. If its create method has no case for the
    // number, the later tables are not tried and the result is null.
    if (LogoFbParamMediator::timerKeys().contains(key))
        d = createTimerDialog(key);
    else if (LogoFbParamMediator::counterKeys().contains(key))
        d = createCounterDialog(key);
    else if (LogoFbParamMediator::relayKeys().contains(key))
        d = createRelayDialog(key);
    else if (LogoFbParamMediator::analogKeys().contains(key))
        d = createAnalogDialog(key);
    // Null is not cached, so a type without a dialog goes through the tables again at each
    // request.
    if (d)
        m_cache.insert(key, d);
    return d;
}

namespace {
// a dialog holding the frame that make builds with the dialog as parent
template<typename Make> LogoParamSettingDialog *withFrame(Make make)
{
    // The dialog has no parent of its own: the cache owns it, or the caller when a create method
    // is called directly. The frame starts as its child and moves into the scroll area in
    // setSettingFrame.
    auto *dialog = new LogoParamSettingDialog;
    dialog->setSettingFrame(make(dialog));
    return dialog;
}
} // namespace

// Builds a new dialog at each call, past the cache; dialogForType is the way to the shared one.
// The case numbers must agree with those in timerKeys().
LogoParamSettingDialog *LogoSettingDialogCreator::createTimerDialog(const QString &key)
{
    // A key missing from the table yields 0, which has no case and so gives null.
    switch (LogoFbParamMediator::timerKeys().value(key)) {
    // Cases 1 to 4 share one frame class and differ only in the text passed to it.
    case 1: return withFrame([](QWidget *p) { return new OnDelayEditFrame(QStringLiteral("On_Delay"), p); });
    case 2: return withFrame([](QWidget *p) { return new OnDelayEditFrame(QStringLiteral("Off_Delay"), p); });
    case 3: return withFrame([](QWidget *p) { return new OnDelayEditFrame(QStringLiteral("Off Time(TL)"), p); });
    case 4: return withFrame([](QWidget *p) { return new OnDelayEditFrame(QStringLiteral("On_Relay"), p); });
    case 5: return withFrame([](QWidget *p) { return new WeeklyTimerEditFrame(p); });
    case 6: return withFrame([](QWidget *p) { return new YearlyTimerEditFrame(p); });
    case 7: return withFrame([](QWidget *p) { return new OnOffDelayEditFrame(p); });
    case 8: return withFrame([](QWidget *p) { return new StopwatchEditFrame(p); });
    // Cases 9 and 10 also share a frame class, told apart by the flag.
    case 9: return withFrame([](QWidget *p) { return new EdgeTriggeredWipingRelayEditFrame(true, p); });
    case 10: return withFrame([](QWidget *p) { return new EdgeTriggeredWipingRelayEditFrame(false, p); });
    case 11: return withFrame([](QWidget *p) { return new RandomGreneratorEditFrame(p); });
    case 12: return withFrame([](QWidget *p) { return new StairwayLightingSwitchEditFrame(p); });
    case 13: return withFrame([](QWidget *p) { return new MultipleFunctionSwitchEditFrame(p); });
    default: return nullptr;
    }
}

// Works like createTimerDialog, with its own numbering from counterKeys(): 1 here is the hours
// counter, while 1 among the timers is an on-delay frame.
LogoParamSettingDialog *LogoSettingDialogCreator::createCounterDialog(const QString &key)
{
    switch (LogoFbParamMediator::counterKeys().value(key)) {
    case 1: return withFrame([](QWidget *p) { return new HoursCounterEditFrame(p); });
    case 2: return withFrame([](QWidget *p) { return new ThresholdTriggerEditFrame(p); });
    case 3: return withFrame([](QWidget *p) { return new UpDownCounterEditFrame(p); });
    default: return nullptr;
    }
}

// The numbers come from relayKeys(); a new entry there needs a case here, or its type has no
// dialog.
LogoParamSettingDialog *LogoSettingDialogCreator::createRelayDialog(const QString &key)
{
    switch (LogoFbParamMediator::relayKeys().value(key)) {
    case 1: return withFrame([](QWidget *p) { return new LatchingRelayEditFrame(p); });
    case 2: return withFrame([](QWidget *p) { return new PulseRelayEditFrame(p); });
    case 3: return withFrame([](QWidget *p) { return new ShiftRegisterEditFrame(p); });
    default: return nullptr;
    }
}

// The numbers come from analogKeys(). Each case has a frame class of its own, and each of those
// classes takes only the parent.
LogoParamSettingDialog *LogoSettingDialogCreator::createAnalogDialog(const QString &key)
{
    switch (LogoFbParamMediator::analogKeys().value(key)) {
    case 1: return withFrame([](QWidget *p) { return new AnalogAmplifierEditFrame(p); });
    case 2: return withFrame([](QWidget *p) { return new AnalogComparatorEditFrame(p); });
    case 3: return withFrame([](QWidget *p) { return new AnalogDifferentialTriggerEditFrame(p); });
    case 4: return withFrame([](QWidget *p) { return new AnalogFilterEditFrame(p); });
    case 5: return withFrame([](QWidget *p) { return new AnalogMUXEditFrame(p); });
    case 6: return withFrame([](QWidget *p) { return new AnalogRampEditFrame(p); });
    case 7: return withFrame([](QWidget *p) { return new AnalogThresholdTriggerEditFrame(p); });
    case 8: return withFrame([](QWidget *p) { return new AnalogWatchdogEditFrame(p); });
    case 9: return withFrame([](QWidget *p) { return new AverageValueEditFrame(p); });
    case 10: return withFrame([](QWidget *p) { return new MathematicInstructionEditFrame(p); });
    case 11: return withFrame([](QWidget *p) { return new MaxMinEditFrame(p); });
    case 12: return withFrame([](QWidget *p) { return new PWMEditFrame(p); });
    default: return nullptr;
    }
}
