// The parameter widgets read and write their value texts.
#include <gtest/gtest.h>

#include <QSpinBox>

#include "sfblocks/FrameOutputSet.h"
#include "sfblocks/FramePrioritySet.h"
#include "sfblocks/LogoIntParamComboBox.h"
#include "sfblocks/LogoParamCheckBox.h"
#include "sfblocks/LogoParamComboBox.h"
#include "sfblocks/LogoParamDoubleSpinBox.h"
#include "sfblocks/LogoParamRadioGroup.h"
#include "sfblocks/LogoParamSpinBox.h"
#include "sfblocks/TimeTypeFrame.h"

// Gives each parameter widget value texts and checks the text it gives back, so both the accepted
// input and the stored form are pinned down. The first test covers numbers, choices and buttons,
// the second the two-way choices, the third the time frame. Within a test one widget takes several
// texts in turn, so a rejected text is judged by what the text before it left behind.
TEST(ParamWidgets, NumbersTextsAndChoices)
{
    LogoParamSpinBox spin;
    spin.setRange(1, 100);
    // A text that is no number ends at the low end of the range, here 1.
    spin.setValue(QStringLiteral("abc"));
    EXPECT_EQ(spin.value(), "1");
    spin.setValue(QStringLiteral("250"));
    EXPECT_EQ(spin.value(), "100");
    // Too large for any integer type, the digits must still end at the maximum and not be taken
    // for an unreadable text, which would give 1.
    spin.setValue(QStringLiteral("99999999999999999999"));
    EXPECT_EQ(spin.value(), "100");
    spin.restoreDefault();
    EXPECT_EQ(spin.value(), "1");

    LogoParamDoubleSpinBox real;
    real.setRange(-10, 10);
    real.setDecimals(1);
    // The text has two decimals although the box is set to one.
    real.setValue(QStringLiteral("2.5"));
    EXPECT_EQ(real.value(), "2.50");
    real.setDecimals(2);
    real.setValue(QStringLiteral("-0.25"));
    EXPECT_EQ(real.value(), "-0.25");
    real.setValue(QStringLiteral("12.5"));
    EXPECT_EQ(real.value(), "10.00");
    // Only a point separates decimals: the comma makes the text unreadable, which gives zero and
    // not the 10.00 from before.
    real.setValue(QStringLiteral("1,5"));
    EXPECT_EQ(real.value(), "0.00");
    real.setValue(QStringLiteral("nan"));
    EXPECT_EQ(real.value(), "0.00");

    LogoParamCheckBox check;
    for (const char *t : {"TRUE", "True", "true"}) {
        check.setValue(QString::fromLatin1(t));
        EXPECT_EQ(check.value(), "true") << t;
    }
    // The box is still checked from the loop above, so "yes" has to clear it.
    for (const char *t : {"yes", "1", ""}) {
        check.setValue(QString::fromLatin1(t));
        EXPECT_EQ(check.value(), "false") << t;
    }

    LogoParamComboBox combo;
    combo.addItems({"a", "b", "c"});
    combo.setValue(QStringLiteral("2"));
    EXPECT_EQ(combo.value(), "2");
    // The items have the indexes 0 to 2, so 3 and -1 both miss and the choice stays at 2.
    combo.setValue(QStringLiteral("3"));
    combo.setValue(QStringLiteral("-1"));
    EXPECT_EQ(combo.value(), "2");
    // Unlike an index out of range, a text that is no number selects the first item.
    combo.setValue(QStringLiteral("x"));
    EXPECT_EQ(combo.value(), "0");

    LogoIntParamComboBox texts;
    for (int i = 1; i <= 9; ++i)
        texts.addItem(QString::number(i));
    // This box goes by item text, not by index: "4" is the item at index 3.
    texts.setValue(QStringLiteral("4"));
    EXPECT_EQ(texts.value(), "4");
    texts.setValue(QStringLiteral("10"));
    EXPECT_EQ(texts.value(), "4");
    texts.restoreDefault();
    EXPECT_EQ(texts.value(), "1");

    LogoParamRadioGroup radios;
    radios.addButtons({"x", "y"});
    radios.setValue(QStringLiteral("y"));
    EXPECT_EQ(radios.value(), "y");
    radios.restoreDefault();
    EXPECT_EQ(radios.value(), "x");
}

TEST(ParamWidgets, TwoWayChoices)
{
    FramePrioritySet priority;
    EXPECT_EQ(priority.value(), "false");
    priority.setValue(QStringLiteral("True"));
    EXPECT_EQ(priority.value(), "true");
    // A null text counts as false and must undo the "true" set before.
    priority.setValue(QString());
    EXPECT_EQ(priority.value(), "false");

    FrameOutputSet output;
    EXPECT_EQ(output.value(), "false"); // no button checked yet
    output.setValue(QStringLiteral("TRUE"));
    EXPECT_EQ(output.value(), "true");
    output.restoreDefault();
    EXPECT_EQ(output.value(), "false");
}

// a time text is carried into the fields, not cut at each of them
TEST(ParamWidgets, TimeCarriesIntoItsFields)
{
    struct Case
    {
        const char *before, *text, *after;
    };
    // Larger units take the overflow: 90s is 1m30s, and 1d2h is 24 + 2 = 26h as there is no day
    // field. What exceeds the fields stops at 99h59m59s999ms, and a fraction of a millisecond is
    // dropped.
    const std::vector<Case> cases {
        {"", "T#90s", "T#0h1m30s0ms"},
        {"", "T#1500ms", "T#0h0m1s500ms"},
        {"", "T#250.9ms", "T#0h0m0s250ms"},
        {"", "T#5m30s", "T#0h5m30s0ms"},
        {"", "T#1d2h", "T#26h0m0s0ms"},
        {"", "T#0h0m2s0ms", "T#0h0m2s0ms"},
        {"", "T#200h", "T#99h59m59s999ms"},
        {"", "T#99999999999999999999s", "T#99h59m59s999ms"},
        {"T#0h5m0s0ms", "T#1h", "T#1h5m0s0ms"}, // a part left out keeps its field
        {"T#0h5m0s0ms", "T#75m", "T#1h15m0s0ms"},
        {"T#0h5m0s0ms", "5s", "T#0h5m0s0ms"}, // not a time text: nothing changes
        {"T#0h5m0s0ms", "t#5s", "T#0h5m0s0ms"},
        {"T#0h5m0s0ms", "T#5x", "T#0h5m0s0ms"},
    };
    for (const Case &c : cases) {
        // Each case needs a new frame, since parts left out of a text keep what the fields held.
        TimeTypeFrame time;
        if (*c.before)
            time.setValue(QString::fromLatin1(c.before));
        time.setValue(QString::fromLatin1(c.text));
        EXPECT_EQ(time.value(), c.after) << c.text;
    }
    TimeTypeFrame time;
    time.setValue(QStringLiteral("T#1h2m3s4ms"));
    time.restoreDefault();
    EXPECT_EQ(time.value(), "T#0h0m0s0ms");
    // the fields themselves: milliseconds end at 999
    auto *ms = time.findChild<QSpinBox *>(QStringLiteral("spinBox_ms"));
    ASSERT_TRUE(ms);
    EXPECT_EQ(ms->maximum(), 999);
}
