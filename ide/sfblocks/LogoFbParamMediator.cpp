/*
 * Holds the block-type keys in four fixed tables, each giving its keys a number, and joins them
 * into one list.
 */
#include "LogoFbParamMediator.h"

#include <QStringList>

LogoFbParamMediator *LogoFbParamMediator::instance()
{
    // Created on the first call and kept until the program ends; callers must not delete it.
    static LogoFbParamMediator mediator;
    return &mediator;
}

const QMap<QString, int> &LogoFbParamMediator::timerKeys()
{
    // Numbers are unique only within a table: 1 is On_Delay here but Hours_Counter among the
    // counters, so a number needs its table.
    static const QMap<QString, int> keys {{"On_Delay", 1}, {"Off_Delay", 2}, {"Wiping_Relay", 3},
        {"Retentive_OnDelay", 4}, {"Weekly_Timer", 5}, {"Yearly_Timer", 6}, {"OnOff_Delay", 7}, {"Stopwatch", 8},
        {"EdgeTriggered_WipingRelay", 9}, {"Asynchronous_PulseGenerator", 10}, {"Random_Generator", 11},
        {"StairwayLightingSwitch", 12}, {"MultipleFunctionSwitch", 13}};
    return keys;
}

const QMap<QString, int> &LogoFbParamMediator::counterKeys()
{
    static const QMap<QString, int> keys {{"Hours_Counter", 1}, {"Threshold_Trigger", 2}, {"UpDown_Counter", 3}};
    return keys;
}

const QMap<QString, int> &LogoFbParamMediator::relayKeys()
{
    static const QMap<QString, int> keys {{"Latching_Relay", 1}, {"Pulse_Relay", 2}, {"Shift_Register", 3}};
    return keys;
}

const QMap<QString, int> &LogoFbParamMediator::analogKeys()
{
    static const QMap<QString, int> keys {{"Analog_Amplifier", 1}, {"Analog_Comparator", 2},
        {"Analog_DifferentialTrigger", 3}, {"Analog_Filter", 4}, {"Analog_MUX", 5}, {"Analog_Ramp", 6},
        {"Analog_ThresholdTrigger", 7}, {"Analog_Watchdog", 8}, {"AverageValue", 9}, {"MathematicInstruction", 10},
        {"MaxMin", 11}, {"PWM", 12}};
    return keys;
}

QStringList LogoFbParamMediator::allKeys()
{
    // Each table's keys come sorted by name, not by number: 13 + 3 + 3 + 12 = 31.
    return timerKeys().keys() + counterKeys().keys() + relayKeys().keys() + analogKeys().keys();
}
