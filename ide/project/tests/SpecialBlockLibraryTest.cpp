// The shipped special-function library and the blocks the compiler builds
// with every program describe the same pins, in the same order, with the same
// types and initial values.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

#include "project/BlockDescription.h"
#include "project/PouLibraryReader.h"

namespace {

// The expected block names in the order of the XML library's records. A new block must be entered
// at its place in that order, because the test compares the lists entry by entry.
const QStringList keys = {"On_Delay", "Off_Delay", "Wiping_Relay", "Retentive_OnDelay", "Weekly_Timer",
    "Yearly_Timer", "OnOff_Delay", "Stopwatch", "EdgeTriggered_WipingRelay", "Asynchronous_PulseGenerator",
    "Random_Generator", "StairwayLightingSwitch", "MultipleFunctionSwitch", "Hours_Counter", "Threshold_Trigger",
    "UpDown_Counter", "Latching_Relay", "Pulse_Relay", "Shift_Register", "Analog_Amplifier", "Analog_Comparator",
    "Analog_DifferentialTrigger", "Analog_Filter", "Analog_MUX", "Analog_Ramp", "Analog_ThresholdTrigger",
    "Analog_Watchdog", "AverageValue", "MathematicInstruction", "MaxMin", "PWM"};

// One declared pin. The field init stays empty when the declaration has no := part, and the test
// takes that to mean the pin is not a parameter.
struct StPin
{
    QString name, type, init;
};
struct StBlock
{
    QList<StPin> inputs, outputs;
};

// An unreadable file gives an empty string, the same as an empty file, so the caller has to check
// for emptiness.
QString readText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// the VAR_INPUT and VAR_OUTPUT declarations of each FUNCTION_BLOCK
QMap<QString, StBlock> readStBlocks(const QString &text)
{
    QMap<QString, StBlock> blocks;
    // The lazy match ends each body at the nearest END_FUNCTION_BLOCK. A greedy one would take the
    // whole library as a single block.
    QRegularExpression fb(QStringLiteral("FUNCTION_BLOCK (\\w+)(.*?)END_FUNCTION_BLOCK"),
        QRegularExpression::DotMatchesEverythingOption);
    // A plain VAR section does not match, so a block's internal variables are not counted as pins.
    QRegularExpression section(QStringLiteral("\\b(VAR_INPUT|VAR_OUTPUT)\\b(.*?)\\bEND_VAR\\b"),
        QRegularExpression::DotMatchesEverythingOption);
    // With the multiline option ^ and $ hold per line, so a pin needs a line of its own. For
    // example "T : TIME := T#0h0m5s0ms;" captures T, TIME and T#0h0m5s0ms, while "Trg : BOOL;"
    // leaves the third capture empty.
    QRegularExpression decl(QStringLiteral("^\\s*(\\w+)\\s*:\\s*(\\w+)\\s*(?::=\\s*([^;]+?))?\\s*;\\s*$"),
        QRegularExpression::MultilineOption);
    for (auto m = fb.globalMatch(text); m.hasNext();) {
        const auto b = m.next();
        // The lookup creates the entry, so a block without pins is still listed. A second block of
        // the same name would add its pins to the first.
        StBlock &block = blocks[b.captured(1)];
        for (auto s = section.globalMatch(b.captured(2)); s.hasNext();) {
            const auto sec = s.next();
            QList<StPin> &pins = sec.captured(1) == QLatin1String("VAR_INPUT") ? block.inputs : block.outputs;
            for (auto d = decl.globalMatch(sec.captured(2)); d.hasNext();) {
                const auto p = d.next();
                pins << StPin {p.captured(1), p.captured(2), p.captured(3)};
            }
        }
    }
    return blocks;
}

// a parameter's initial value is written as its widget writes it
bool inWidgetForm(const QString &type, const QString &value)
{
    // TIME needs its four units and REAL exactly two decimals: T#0h1m30s0ms and 1.50 fit, T#90s
    // and 1.5 do not.
    static const QMap<QString, QString> forms = {{"TIME", "T#\\d+h\\d+m\\d+s\\d+ms"}, {"REAL", "-?\\d+\\.\\d\\d"},
        {"INT", "-?\\d+"}, {"DINT", "-?\\d+"}, {"BOOL", "true|false"}};
    // The anchored pattern makes the whole value match, including both sides of true|false. A type
    // without an entry in the table counts as a wrong form.
    return forms.contains(type)
        && QRegularExpression(QRegularExpression::anchoredPattern(forms.value(type))).match(value).hasMatch();
}

} // namespace

TEST(SpecialBlockLibrary, XmlAndCompiledBlocksAgree)
{
    const QString dist = QStringLiteral(NOXA_DIST_DIR);
    const QList<FuncBlockPara> records
        = PouLibraryReader::readPouLibrary(dist + "/xml2bin/pouconv/plcopen/Special_Function_Blocks.xml");
    const QString st = readText(dist + "/xml2bin/matiec/lib/special_fbs.st");
    // Stops here when the library text could not be read, since the comparisons below would only
    // report every block as absent.
    ASSERT_FALSE(st.isEmpty());
    // The distributed library and the one in the source tree must be the same text.
    EXPECT_EQ(st, readText(QStringLiteral(NOXA_SOURCE_DIR "/platform/runtime/iec/lib/special_fbs.st")));
    const QMap<QString, StBlock> blocks = readStBlocks(st);

    QStringList names;
    for (const FuncBlockPara &r : records)
        names << r.name;
    EXPECT_EQ(names, keys);
    // QMap returns its keys in ascending order, so the ST side is compared with a sorted copy,
    // whereas the XML records above must keep the order of the list.
    QStringList sortedKeys = keys;
    std::sort(sortedKeys.begin(), sortedKeys.end());
    EXPECT_EQ(QStringList(blocks.keys()), sortedKeys);
    EXPECT_EQ(blocks.size(), keys.size());

    for (const FuncBlockPara &r : records) {
        SCOPED_TRACE(r.name.toStdString());
        EXPECT_TRUE(r.isLogoFB);
        EXPECT_TRUE(r.isFunctionBlock);
        EXPECT_FALSE(r.documentation.isEmpty());
        // Ends the test for an unknown name, because looking it up in the const map would give an
        // empty StBlock and misleading differences.
        ASSERT_TRUE(blocks.contains(r.name));
        const StBlock &b = blocks[r.name];
        // The loops below index both lists with the same i, so unequal sizes must stop the test
        // first.
        ASSERT_EQ(r.inputs.size(), b.inputs.size());
        ASSERT_EQ(r.outputs.size(), b.outputs.size());
        // Turns true at the first parameter and stays true, after which each further input must be
        // a parameter too. The sequence pin, pin, parameter, parameter passes, while pin,
        // parameter, pin fails at the third input.
        bool parameters = false;
        for (int i = 0; i < r.inputs.size(); ++i) {
            const FuncBlockVarPara &x = r.inputs[i];
            const StPin &s = b.inputs[i];
            SCOPED_TRACE(x.name.toStdString());
            EXPECT_EQ(x.name, s.name);
            EXPECT_EQ(x.type, s.type);
            EXPECT_EQ(x.initialValue, s.init);
            EXPECT_FALSE(x.documentation.isEmpty());
            // the parameters follow the pins, each with its initial value
            EXPECT_EQ(x.isConfigPar, !s.init.isEmpty());
            EXPECT_TRUE(!parameters || x.isConfigPar);
            parameters = parameters || x.isConfigPar;
            if (x.isConfigPar) {
                EXPECT_TRUE(inWidgetForm(x.type, x.initialValue)) << x.initialValue.toStdString();
            }
        }
        for (int i = 0; i < r.outputs.size(); ++i) {
            EXPECT_EQ(r.outputs[i].name, b.outputs[i].name);
            EXPECT_EQ(r.outputs[i].type, b.outputs[i].type);
            EXPECT_FALSE(r.outputs[i].isConfigPar);
        }
        // The description made from the record must keep the flag and supply an initial value for
        // each parameter it lists.
        const BlockDescription d = BlockDescription::fromLibraryBlock(r);
        EXPECT_TRUE(d.isLogoFB);
        for (const QString &p : d.configParams)
            EXPECT_FALSE(d.pinInitValue(p).isEmpty()) << p.toStdString();
    }
}
