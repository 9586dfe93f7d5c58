// The live-value table: one outstanding read per index, replies, strict writes.
#include "online/ModbusController.h"
#include "online/Montior.h"
#include "online/VarCsvToMap.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Checks the table of live values from both sides: what it asks the controller for, and what it
// makes of the answers. SetUp parses a small compiled table and tells the controller that it is
// connected, though the worker has no link. Reads therefore come back as failures at once, so
// tests that want to see a request on its way first cut the signal from controller to worker.
// Answers are fed in by calling requestReturned directly, and each test reads the outcome from
// valueOf or from a signal spy.
class MontiorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The rows after the program give the indices 0 to 7 that the tests use: 0 to 4 are REAL,
        // 5 is INT, 6 is STRING and 7 is BOOL.
        compiled.parseText(QStringLiteral(
            "// Programs\n0;CONFIG0.RES0.I0;MAIN;\n// Variables\n"
            "0;VAR;CONFIG0.RES0.I0.A;CONFIG0.RES0.I0.A;REAL;REAL;\n"
            "1;VAR;CONFIG0.RES0.I0.B;CONFIG0.RES0.I0.B;REAL;REAL;\n"
            "2;VAR;CONFIG0.RES0.I0.C;CONFIG0.RES0.I0.C;REAL;REAL;\n"
            "3;VAR;CONFIG0.RES0.I0.D;CONFIG0.RES0.I0.D;REAL;REAL;\n"
            "4;VAR;CONFIG0.RES0.I0.E;CONFIG0.RES0.I0.E;REAL;REAL;\n"
            "5;VAR;CONFIG0.RES0.I0.COUNT;CONFIG0.RES0.I0.COUNT;INT;INT;\n"
            "6;VAR;CONFIG0.RES0.I0.S;CONFIG0.RES0.I0.S;STRING;STRING;\n"
            "7;VAR;CONFIG0.RES0.I0.F;CONFIG0.RES0.I0.F;BOOL;BOOL;\n"));
        controller.handleStateChange(ModbusWorker::Connected);
    }

    // Members are built in this order, and each one needs those above it. The monitor gets the
    // table while it is still empty; SetUp fills it afterwards.
    VarCsvToMap compiled;
    ModbusWorker worker;
    ModbusController controller{&worker};
    Montior monitor{&controller, compiled};
};

TEST_F(MontiorTest, AnIndexIsAskedForOnceWhileItsReadIsOutstanding)
{
    QSignalSpy requests(&controller, &ModbusController::requestReadVarList);
    // The worker answers at once; keep the reads outstanding.
    QObject::disconnect(&controller, &ModbusController::requestReadVarList, &worker, &ModbusWorker::readVarListValue);
    monitor.requestVariableValues({5, 7, 5});
    monitor.requestVariableValues({5, 9});
    ASSERT_EQ(requests.count(), 2);
    // The repeated 5 is asked for once. Each pair is the index with its type number, 3 for INT and
    // 15 for BOOL.
    EXPECT_EQ(requests.at(0).at(0).value<OnlineVarRequestList>(), (OnlineVarRequestList{{5, 3}, {7, 15}}));
    // Index 5 is left out because its first read is still open. Index 9 has no row in the table,
    // so it goes out with type 0.
    EXPECT_EQ(requests.at(1).at(0).value<OnlineVarRequestList>(), (OnlineVarRequestList{{9, 0}}));
    EXPECT_TRUE(monitor.valueOf(5).pending);
    monitor.requestVariableValues({});
    EXPECT_EQ(requests.count(), 2);
}

TEST_F(MontiorTest, NothingIsAskedWithoutALink)
{
    controller.handleStateChange(ModbusWorker::Unconnected);
    QSignalSpy requests(&controller, &ModbusController::requestReadVarList);
    monitor.requestVariableValues({5});
    EXPECT_EQ(requests.count(), 0);
    // Index 5 has a row in the table, yet without a link its entry counts as missing.
    EXPECT_TRUE(monitor.valueOf(5).missing);
    EXPECT_EQ(monitor.writeVariableValue(5, QStringLiteral("1")), -1);
}

TEST_F(MontiorTest, RepliesSettleTheEntries)
{
    monitor.requestReturned(true, {{5, {true, QStringLiteral("12")}}});
    // Each entry is judged by its own flag, so 8 is taken although the answer as a whole failed.
    monitor.requestReturned(false, {{5, {false, QString()}}, {7, {false, QString()}}, {8, {true, QStringLiteral("x")}}});
    // A failed read marks the entry but keeps the last good text.
    EXPECT_EQ(monitor.valueOf(5).text, QStringLiteral("12"));
    EXPECT_TRUE(monitor.valueOf(5).failed);
    EXPECT_FALSE(monitor.valueOf(5).pending);
    EXPECT_EQ(monitor.valueOf(8).text, QStringLiteral("x"));
    EXPECT_TRUE(monitor.valueOf(99).missing);
    EXPECT_TRUE(monitor.valueOf(99).text.isEmpty());
    // Rebuilds the entries from the compiled table: 8 has no row and is gone, 5 stays but loses
    // its text.
    monitor.buildRequestList();
    EXPECT_TRUE(monitor.valueOf(8).missing);
    EXPECT_TRUE(monitor.valueOf(5).text.isEmpty());
    EXPECT_FALSE(monitor.valueOf(5).missing);
}

TEST_F(MontiorTest, WritesOnlyValuesOfTheVariablesType)
{
    QObject::disconnect(&controller, &ModbusController::requestWriteVar, &worker, &ModbusWorker::writeVar);
    QSignalSpy writes(&controller, &ModbusController::requestWriteVar);
    struct Case
    {
        int index;
        const char *text;
        int result;
        QByteArray image;
    };
    // One character too many: a STRING image is 127 bytes, a length byte and 126 characters.
    const QByteArray tooLong(127, 'x');
    // Images have the low byte first: -32768 is 0x8000 and goes out as 00 80, and 1.5 is
    // 0x3FC00000, so 00 00 C0 3F. The text must be used up whole, so 12abc is refused, and 1e39 is
    // beyond a REAL. An accepted case with an empty image is not compared in the loop.
    const Case cases[] = {
        {5, "0", 0, QByteArray(2, '\0')},
        {5, "-32768", 0, QByteArray("\x00\x80", 2)},
        {5, "16#7FFF", 0, QByteArray("\xFF\x7F", 2)},
        {5, "32768", -1, {}},
        {5, "abc", -1, {}},
        {5, "12abc", -1, {}},
        {5, "", -1, {}},
        {7, "TRUE", 0, QByteArray(1, '\1')},
        {7, "2", -1, {}},
        {0, "1.5", 0, QByteArray("\x00\x00\xC0\x3F", 4)},
        {0, "1e39", -1, {}},
        {6, "hello", 0, QByteArray()},
        {6, tooLong.constData(), -1, {}},
        {42, "1", -1, {}},
    };
    int sent = 0;
    for (const Case &c : cases) {
        EXPECT_EQ(monitor.writeVariableValue(c.index, QString::fromLatin1(c.text)), c.result) << c.text;
        if (c.result == 0) {
            ++sent;
            // Counting after each accepted write also catches a refused one before it that was
            // sent anyway.
            ASSERT_EQ(writes.count(), sent);
            const QByteArray image = writes.last().at(3).toByteArray();
            if (!c.image.isEmpty()) {
                EXPECT_EQ(image, c.image) << c.text;
            }
        }
    }
    EXPECT_EQ(writes.count(), sent);
    // This is the image of hello, so that case has to stay the last accepted one in the list.
    const QByteArray text = writes.at(writes.count() - 1).at(3).toByteArray();
    ASSERT_EQ(text.size(), 127);
    EXPECT_EQ(text.at(0), 5);
    EXPECT_EQ(text.mid(1, 5), QByteArray("hello"));
}

// A refused write says why; a STRING takes the bytes its declaration gives it.
TEST_F(MontiorTest, RefusalsSayWhyAndStringsKeepTheirDeclaredLength)
{
    QObject::disconnect(&controller, &ModbusController::requestWriteVar, &worker, &ModbusWorker::writeVar);
    QSignalSpy writes(&controller, &ModbusController::requestWriteVar);
    QStringList asked;
    // The callback is asked with the program's name in place of the instance path:
    // CONFIG0.RES0.I0.S becomes MAIN.S.
    monitor.setDeclaredTypes([&asked](const QString &path) {
        asked << path;
        return path == QLatin1String("MAIN.S") ? QStringLiteral("STRING[5]") : QString();
    });
    QString why;
    EXPECT_EQ(monitor.writeVariableValue(6, QStringLiteral("abcdef"), &why), -1);
    EXPECT_EQ(why, QStringLiteral("\"abcdef\" takes 6 bytes in UTF-8; a STRING[5] holds at most 5"));
    EXPECT_EQ(asked, QStringList {QStringLiteral("MAIN.S")});
    EXPECT_EQ(writes.count(), 0);
    EXPECT_EQ(monitor.writeVariableValue(6, QStringLiteral("abcde"), &why), 0);
    ASSERT_EQ(writes.count(), 1);
    // The literal is split because a to e are hex digits and would otherwise be read as part of
    // the escape.
    EXPECT_EQ(writes.last().at(3).toByteArray().left(6), QByteArray("\x05" "abcde"));
    EXPECT_EQ(monitor.writeVariableValue(5, QStringLiteral("40000"), &why), -1);
    EXPECT_EQ(why, QStringLiteral("\"40000\" is outside the range of INT, -32768 to 32767"));
    EXPECT_EQ(monitor.writeVariableValue(42, QStringLiteral("1"), &why), -1);
    EXPECT_EQ(why, QStringLiteral("the last build has no such variable"));
    controller.handleStateChange(ModbusWorker::Unconnected);
    // The same value is fine for an INT, so only the lost link can be the reason.
    EXPECT_EQ(monitor.writeVariableValue(5, QStringLiteral("1"), &why), -1);
    EXPECT_EQ(why, QStringLiteral("no controller is connected"));
    EXPECT_EQ(writes.count(), 1);
}

// Users hear of the values an answer changed, and of those only.
TEST_F(MontiorTest, AnswersTellWhichValuesChanged)
{
    QSignalSpy changed(&monitor, &Montior::valuesChanged);
    struct Case
    {
        OnlineVarValueMap answer;
        QList<int> told; // empty: no signal
    };
    const QString twelve = QStringLiteral("12");
    // The cases build on each other, as the monitor keeps its values from one to the next. In the
    // fifth the text is the same 12 as before, but the entry had failed, so its recovery is told.
    const QList<Case> cases = {
        {{{5, {true, twelve}}, {7, {true, QStringLiteral("TRUE")}}}, {5, 7}},
        {{{5, {true, twelve}}, {7, {true, QStringLiteral("FALSE")}}}, {7}},
        {{{5, {true, twelve}}}, {}},
        // A failed read keeps the text but is a change of its own.
        {{{5, {false, QString()}}}, {5}},
        {{{5, {true, twelve}}}, {5}},
        {{}, {}},
    };
    for (int i = 0; i < cases.size(); ++i) {
        changed.clear();
        // The overall flag is true throughout, so what is told depends on the entries alone.
        monitor.requestReturned(true, cases[i].answer);
        if (cases[i].told.isEmpty()) {
            EXPECT_EQ(changed.count(), 0) << i;
            continue;
        }
        ASSERT_EQ(changed.count(), 1) << i;
        EXPECT_EQ(changed.at(0).at(0).value<QList<int>>(), cases[i].told) << i;
    }
}

} // namespace
