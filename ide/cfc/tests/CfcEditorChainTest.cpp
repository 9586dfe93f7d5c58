// A program drawn in the CFC editor runs: items inserted as the editor inserts
// them, every line drawn by clicks on the viewport from pin to pin, the body
// saved, converted, compiled and run in the simulator host, where the lamp blinks.
#include <gtest/gtest.h>

#include <QDomDocument>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>

#include "cfc/CfcBlockElement.h"
#include "CfcEditorSupport.h"
#include "CfcChainSupport.h"
#include "CfcProjectText.h"
#include "cfc/CfcLineElement.h"
#include "ChainSupport.h"
#include "project/plc_pou.h"

using namespace cfctest;

namespace {
const std::string A = NOXA_DIST_DIR;

// A line drawn by a click on the start pin and one on the end pin; one undo step.
void drawLine(Editor &ed, CfcElementWithPins *from, const PinTypeAndInex &out, CfcElementWithPins *to,
              const PinTypeAndInex &in)
{
    const int lines = ed.body.manager->lineMap().size();
    const int index = ed.stack()->index();
    ed.click(Editor::inPin(from, out));
    ASSERT_TRUE(ed.scene->isConnecting());
    ed.click(Editor::inPin(to, in));
    ASSERT_FALSE(ed.scene->isConnecting());
    ASSERT_EQ(ed.body.manager->lineMap().size(), lines + 1);
    ASSERT_EQ(ed.stack()->index(), index + 1);
}
} // namespace

TEST(CfcEditorChain, ProgramDrawnInTheEditorBlinksInTheSimulator)
{
    Editor ed(true);
    ASSERT_TRUE(ed.body.manager && ed.body.pou);
    const PinTypeAndInex in1(PinTypeAndInex::InputPin, 1);
    CfcVarElement *q = ed.var(CfcGraphicsObject::InputVarType, QPoint(40, 60), QStringLiteral("Timer.Q"));
    CfcBlockElement *notQ = ed.block(QStringLiteral("NOT"), QPoint(160, 40));
    CfcVarElement *pt = ed.var(CfcGraphicsObject::ConstantType, QPoint(160, 160), QStringLiteral("T#500ms"));
    CfcBlockElement *timer = ed.block(QStringLiteral("TON"), QPoint(320, 40), QStringLiteral("Timer"));
    CfcVarElement *pulse = ed.var(CfcGraphicsObject::OutputVarType, QPoint(520, 40), QStringLiteral("Pulse"));
    CfcVarElement *lampIn = ed.var(CfcGraphicsObject::InputVarType, QPoint(40, 300), QStringLiteral("Lamp"));
    CfcVarElement *pulseIn = ed.var(CfcGraphicsObject::InputVarType, QPoint(40, 380), QStringLiteral("Pulse"));
    CfcBlockElement *xorBlock = ed.block(QStringLiteral("XOR"), QPoint(240, 300));
    CfcVarElement *lampOut = ed.var(CfcGraphicsObject::OutputVarType, QPoint(440, 300), QStringLiteral("Lamp"));
    ASSERT_TRUE(q && notQ && pt && timer && pulse && lampIn && pulseIn && xorBlock && lampOut);

    drawLine(ed, q, VarOut, notQ, In0);
    drawLine(ed, notQ, Out0, timer, In0);
    drawLine(ed, pt, VarOut, timer, in1);
    drawLine(ed, timer, Out0, pulse, VarIn);
    drawLine(ed, lampIn, VarOut, xorBlock, In0);
    drawLine(ed, pulseIn, VarOut, xorBlock, in1);
    drawLine(ed, xorBlock, Out0, lampOut, VarIn);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    ed.expectConsistent();
    // Saved as the project saves it; the block's instance is declared in the program's variables.
    ed.body.pou->save();
    const QDomElement pouElement = ed.body.document.documentElement();
    QString declared, fbd;
    {
        QTextStream out(&declared);
        pouElement.firstChildElement(QStringLiteral("interface")).save(out, 1);
    }
    EXPECT_TRUE(declared.contains(QRegularExpression("<variable name=\"Timer\"[^>]*>\\s*<type>\\s*<derived name=\"TON\"")))
        << declared.toStdString();
    {
        QTextStream out(&fbd);
        pouElement.firstChildElement(QStringLiteral("body")).firstChildElement(QStringLiteral("FBD")).save(out, 1);
    }
    ASSERT_TRUE(fbd.contains(QStringLiteral("typeName=\"TON\""))) << fbd.toStdString();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.path() + QStringLiteral("/plc.xml");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(programProject(QString::fromUtf8(BlinkerVariables), fbd).toUtf8());
    }
    twtest::ScratchDir build;
    const std::string B = build.path();
    const twtest::StepResult converted = twtest::runStep(A + "/xml2bin/pouconv/pouconv", {file.toStdString(), B + "/plc.st"});
    ASSERT_EQ(converted.exitCode, 0) << converted.output;
    cfctest::expectLampBlinksInSimulator(A, B);
}
