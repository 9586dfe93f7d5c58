// Special-function blocks in the CFC editor: made from the library with their
// settings in widget form, edited through the "Set Param" dialog on a left
// double click, stored in the body and read back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QGraphicsSceneMouseEvent>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QSpinBox>
#include <memory>

#include "cfc/CfcBodyManagerFactory.h"
#include "CfcTestSupport.h"
#include "cfc/CfcUndoCommands.h"
#include "core/tests/ScriptedPrompts.h"
#include "cfc/LogoFbElement.h"
#include "sfblocks/LogoParamSettingDialog.h"
#include "project/plc_pou.h"

namespace {

// Drives the special-function blocks of the CFC editor as a user would and checks the block, the
// undo stack and the saved XML after the steps. SpecialProgram builds a program POU with scripted
// prompts, inserts blocks through the undo stack and plays a double click, running a callback on
// the settings dialog in place of a user. The test on reading loads a body from XML text instead.
// Undo and redo can take an element out and bring it back, so the local id is kept and the element
// looked up again by it.
struct SpecialProgram
{
    SpecialProgram()
    {
        // The prompts have to be in place before the factory is used to make the POU, so that the
        // editor asks them instead of opening a dialog that waits for a user.
        factory.setPrompts(&prompts);
        document.setContent(QStringLiteral("<pous/>"));
        pou.reset(ProgramPou::createCfc(QStringLiteral("main"), document.documentElement(), nullptr, &factory));
        // The POU owns its body manager, so manager and scene are borrowed pointers and are good
        // only as long as pou is.
        manager = static_cast<CFCManager *>(pou->bodyManager());
        scene = manager->scene();
    }
    // The body of a destructor runs before the members are destroyed, so elements waiting for a
    // deferred delete go while the POU and its scene still exist.
    ~SpecialProgram() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    // Pushing the command runs its first redo, which puts the block into the scene; only then is
    // it looked up by the command's id. The result is null when the library block did not become a
    // special-function element, so callers assert on it. Blocks inserted here share one position,
    // which does not matter to the checks.
    LogoFbElement *insert(const QString &type, const QString &instance)
    {
        auto *c = new CfcInsertBlockCommand(scene, shippedCatalogue()->blockDescription(type), QPoint(200, 100), instance);
        scene->pushUndoCommand(c);
        return dynamic_cast<LogoFbElement *>(manager->itemById(c->localId()));
    }
    // a double click with the button; act runs on the dialog that opens (if one does)
    bool doubleClick(LogoFbElement *item, Qt::MouseButton button, std::function<void(LogoParamSettingDialog *)> act)
    {
        bool opened = false;
        // The handler stands in for the dialog's exec: act changes the fields and calls accept or
        // reject, and the result set that way is what the editor gets back. A dialog of another
        // kind leaves opened false and is not passed to act.
        prompts.onExec = [&](QDialog *shown) {
            auto *d = qobject_cast<LogoParamSettingDialog *>(shown);
            opened = d != nullptr;
            if (d)
                act(d);
            return shown->result();
        };
        QGraphicsSceneMouseEvent event(QEvent::GraphicsSceneMouseDoubleClick);
        event.setButton(button);
        event.setButtons(button);
        // The event goes straight to the item, with no hit test, so it needs no mouse position.
        scene->sendEvent(item, &event);
        // The handler holds references to opened and act, which end with this call, so it must not
        // stay installed.
        prompts.onExec = nullptr;
        return opened;
    }

    ScriptedPrompts prompts;
    CfcBodyManagerFactory factory {shippedCatalogue()};
    QDomDocument document;
    std::unique_ptr<ProgramPou> pou;
    CFCManager *manager = nullptr;
    CFCgraphicsScene *scene = nullptr;
};

// Finds a spin box by its object name in the frame that belongs to the block's type. A name the
// frame does not have gives null, and the callers use the result unchecked.
QSpinBox *field(LogoParamSettingDialog *d, const char *name)
{
    return d->settingFrame()->findChild<QSpinBox *>(QString::fromLatin1(name));
}

} // namespace

TEST(CfcSpecialBlock, MadeFromTheLibraryEditedAndSaved)
{
    SpecialProgram p;
    LogoFbElement *item = p.insert(QStringLiteral("On_Delay"), QStringLiteral("Delay1"));
    ASSERT_TRUE(item);
    // The whole map is compared, so a setting too many fails as well as a wrong value.
    EXPECT_EQ(item->initValues(), (QMap<QString, QString> {{"T", "T#0h0m0s0ms"}}));
    EXPECT_EQ(item->paramTypes().value("T"), "TIME");
    EXPECT_EQ(item->blockTypeName(), "On_Delay");

    // only the left button opens the dialog
    EXPECT_FALSE(p.doubleClick(item, Qt::RightButton, [](LogoParamSettingDialog *d) { d->reject(); }));
    EXPECT_FALSE(p.doubleClick(item, Qt::MiddleButton, [](LogoParamSettingDialog *d) { d->reject(); }));
    EXPECT_TRUE(p.doubleClick(item, Qt::LeftButton, [](LogoParamSettingDialog *d) {
        field(d, "spinBox_s")->setValue(5);
        d->reject();
    }));
    EXPECT_EQ(item->initValues().value("T"), "T#0h0m0s0ms"); // Cancel changes nothing
    // Taken after the cancelled dialog, as the base for counting the steps that accepted dialogs
    // add.
    const int steps = p.scene->undoStack()->index();
    EXPECT_TRUE(p.doubleClick(item, Qt::LeftButton, [](LogoParamSettingDialog *d) {
        // Only the seconds are set; the other parts stay 0, so the dialog puts together
        // T#0h0m2s0ms.
        field(d, "spinBox_s")->setValue(2);
        d->accept();
    }));
    EXPECT_EQ(item->initValues().value("T"), "T#0h0m2s0ms");
    // the new values are one step, the same name no rename
    EXPECT_EQ(p.scene->undoStack()->index(), steps + 1);
    p.scene->undoStack()->undo();
    EXPECT_EQ(item->initValues().value("T"), "T#0h0m0s0ms");
    p.scene->undoStack()->redo();
    EXPECT_EQ(item->initValues().value("T"), "T#0h0m2s0ms");
    // OK with the same values is no step
    EXPECT_TRUE(p.doubleClick(item, Qt::LeftButton, [](LogoParamSettingDialog *d) { d->accept(); }));
    EXPECT_EQ(p.scene->undoStack()->index(), steps + 1);

    // a new name is one undo step; its undo keeps the parameters
    EXPECT_TRUE(p.doubleClick(item, Qt::LeftButton, [](LogoParamSettingDialog *d) {
        d->nameEdit()->setText(QStringLiteral("Delay2"));
        d->accept();
    }));
    EXPECT_EQ(item->instanceName(), "Delay2");
    // The time was left at 2 s, so accepting adds the rename alone and the count goes from steps +
    // 1 to steps + 2.
    EXPECT_EQ(p.scene->undoStack()->index(), steps + 2);
    p.scene->undoStack()->undo();
    EXPECT_EQ(item->instanceName(), "Delay1");
    EXPECT_EQ(item->initValues().value("T"), "T#0h0m2s0ms");

    // The body's XML is brought up to date only by saving, so this has to come before the document
    // is searched.
    p.manager->saveBody();
    QDomElement block = p.document.elementsByTagName(QStringLiteral("block")).at(0).toElement();
    ASSERT_FALSE(block.isNull());
    EXPECT_EQ(block.attribute("isLogoFB"), "true");
    // The settings follow the pins, as the last child of the block.
    EXPECT_EQ(block.lastChildElement().tagName(), "initValues");
    const QDomElement value = block.lastChildElement().firstChildElement();
    EXPECT_EQ(value.attribute("paramName"), "T");
    EXPECT_EQ(value.attribute("value"), "T#0h0m2s0ms");

    // an insert undone and redone brings the block back with the settings it had
    QUndoStack *stack = p.scene->undoStack();
    // Undoing the insert takes the element away, so its id is noted while item can still be used.
    const int inserted = item->localId();
    // Two steps are undone here, the new time and the insert; the rename was undone before and
    // stays ahead on the stack.
    while (stack->index() > 0)
        stack->undo();
    EXPECT_FALSE(p.manager->itemById(inserted));
    stack->redo();
    item = dynamic_cast<LogoFbElement *>(p.manager->itemById(inserted));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->initValues().value("T"), "T#0h0m0s0ms");
    // The first redo gave the block its library value of 0 s, the second sets 2 s again. That step
    // was recorded before the block was taken out, so it has to reach the element that carries the
    // id now.
    stack->redo();
    EXPECT_EQ(item->initValues().value("T"), "T#0h0m2s0ms");

    // deleted and brought back with its parameters
    const int id = item->localId();
    // Pushing a command drops the undone rename from the stack, so the next undo brings back the
    // deleted block.
    p.scene->pushUndoCommand(new CfcDeleteBlockSimpleCommand(p.scene, item));
    EXPECT_FALSE(p.manager->itemById(id));
    p.scene->undoStack()->undo();
    auto *back = dynamic_cast<LogoFbElement *>(p.manager->itemById(id));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->initValues().value("T"), "T#0h0m2s0ms");
}

// The flag in the XML decides the element's class, and the settings must survive a load, a save
// and a second load.
TEST(CfcSpecialBlock, ReadFromTheBodyByItsFlag)
{
    // A null flag leaves the attribute out altogether, which is the last case of the second loop.
    // The values text goes behind the pins, where saving puts it too.
    auto block = [](const QString &flag, const QString &values) {
        return QStringLiteral("<block localId=\"5\" typeName=\"Analog_Amplifier\" instanceName=\"amp\"%1>"
                              "<position x=\"100\" y=\"100\"/><inputVariables><variable formalParameter=\"Ax\">"
                              "<connectionPointIn/></variable></inputVariables><inOutVariables/><outputVariables>"
                              "<variable formalParameter=\"AQ\"><connectionPointOut/></variable></outputVariables>%2"
                              "</block>")
            .arg(flag.isNull() ? QString() : QStringLiteral(" isLogoFB=\"%1\"").arg(flag), values);
    };
    // Five entries come down to two: Offset stays 5, Gain goes from 1.00 to 2.00, and the entries
    // with an empty value or no name are dropped.
    const QString values = QStringLiteral("<initValues><initValue paramName=\"Offset\" value=\"5\"/>"
                                          "<initValue paramName=\"Gain\" value=\"1.00\"/>"
                                          "<initValue paramName=\"Gain\" value=\"2.00\"/>"
                                          "<initValue paramName=\"Empty\" value=\"\"/>"
                                          "<initValue value=\"3\"/></initValues>");
    for (const QString &flag : {"true", "TRUE", "True"}) {
        LoadedBody body(block(flag, values));
        auto *item = body.item<LogoFbElement>(5);
        ASSERT_TRUE(item) << flag.toStdString();
        // a later name wins; empty names and values are dropped
        EXPECT_EQ(item->initValues(), (QMap<QString, QString> {{"Gain", "2.00"}, {"Offset", "5"}}));
        // The body holds names and values but no types, so a loaded block has none, unlike one
        // made from the library.
        EXPECT_TRUE(item->paramTypes().isEmpty());
        // The reloaded body owns the elements read from it, so it is kept in a variable as long as
        // read is used.
        auto again = body.reloaded();
        auto *read = again->item<LogoFbElement>(5);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->initValues(), item->initValues());
        EXPECT_EQ(read->instanceName(), "amp");
    }
    // Only the word true counts, in upper or lower case. With another value or no flag the block
    // still loads, as a plain one, even though initValues is there.
    for (const QString &flag : {QString("yes"), QString("1"), QString()}) {
        LoadedBody body(block(flag, values));
        EXPECT_FALSE(body.item<LogoFbElement>(5)) << flag.toStdString();
        EXPECT_TRUE(body.item<CfcBlockElement>(5));
    }
    // without initValues: an empty map, saved as an empty initValues
    LoadedBody bare(block("true", QString()));
    ASSERT_TRUE(bare.item<LogoFbElement>(5));
    EXPECT_TRUE(bare.item<LogoFbElement>(5)->initValues().isEmpty());
    EXPECT_TRUE(bare.savedText().contains("<initValues/>"));
}

// Drawing the values must not ask for a repaint, or each paint would lead to the next without end.
TEST(CfcSpecialBlock, ValuesBesideTheirPinsWithoutRepaintRequests)
{
    SpecialProgram p;
    LogoFbElement *item = p.insert(QStringLiteral("Analog_Amplifier"), QStringLiteral("amp1"));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->initValues(), (QMap<QString, QString> {{"Gain", "1.00"}, {"Offset", "0"}}));
    int changes = 0;
    QObject::connect(p.scene, &QGraphicsScene::changed, [&changes] { ++changes; });
    // The scene reports its changes from the event loop. Those of the insert are let through first
    // and the counter is then reset, so that later counts come from the drawing alone.
    QCoreApplication::processEvents();
    changes = 0;
    QImage image(800, 600, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        // The painter has its own scope because it must be finished before the image is read.
        QPainter painter(&image);
        item->drawParamValues(&painter);
    }
    // Gives a repaint request made while drawing the chance to arrive before the count is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(changes, 0);
    // something was drawn left of the Gain pin, ending at it
    const QPoint gain = item->pos().toPoint() + item->inputPinRows().value("Gain");
    bool inked = false;
    // The painter has no transform, so scene positions are pixels of the image. The box is 40
    // pixels wide and stops one short of the pin; in height it runs from 10 above to 6 below it.
    for (int x = gain.x() - 40; x < gain.x(); ++x)
        for (int y = gain.y() - 10; y <= gain.y() + 6; ++y)
            inked = inked || image.pixelColor(x, y) != QColor(Qt::white);
    EXPECT_TRUE(inked);
}

// The settings by instance name for the POU's variable table; a later block of the same name wins.
TEST(CfcSpecialBlock, ReferencedVariablesAreTheSettingsByInstance)
{
    SpecialProgram p;
    LogoFbElement *first = p.insert(QStringLiteral("On_Delay"), QStringLiteral("Delay1"));
    LogoFbElement *other = p.insert(QStringLiteral("Analog_Amplifier"), QStringLiteral("Amp"));
    ASSERT_TRUE(first && other);
    // initValues gives access to the element's own map, so this writes to the block directly and
    // adds no undo step.
    first->initValues()[QStringLiteral("T")] = QStringLiteral("T#0h0m1s0ms");
    LogoFbElement *later = p.insert(QStringLiteral("On_Delay"), QStringLiteral("Delay1"));
    ASSERT_TRUE(later);
    later->initValues()[QStringLiteral("T")] = QStringLiteral("T#0h0m3s0ms");
    // A plain function block has no settings, so T1 must not turn up in the result.
    auto *plain = new CfcInsertBlockCommand(p.scene, shippedCatalogue()->blockDescription("TON"), QPoint(400, 100), "T1");
    p.scene->pushUndoCommand(plain);
    EXPECT_EQ(p.manager->referencedVariables(),
              (BodyReferencedVariables{{"Amp", {{"Gain", "1.00"}, {"Offset", "0"}}}, {"Delay1", {{"T", "T#0h0m3s0ms"}}}}));
    // A block with an empty map adds nothing, so the entry of the earlier Delay1, 1 s, is no
    // longer covered by the later one.
    later->initValues().clear();
    EXPECT_EQ(p.manager->referencedVariables().value("Delay1"), (QMap<QString, QString>{{"T", "T#0h0m1s0ms"}}));
}

// An instance of a special-function block is called once in a body: its second drop from a
// variable table is refused with a warning; a plain function block's instance can be placed again.
TEST(CfcSpecialBlock, SecondDropOfAnInstanceIsRefused)
{
    SpecialProgram p;
    ASSERT_TRUE(p.insert(QStringLiteral("On_Delay"), QStringLiteral("Delay1")));
    const int items = p.manager->itemMap().size();
    QString warning;
    p.prompts.onWarning = [&warning](const QString &title, const QString &text) { warning = title + '|' + text; };
    // Written in lower case on purpose: the instance names are compared without regard to case, so
    // delay1 counts as Delay1.
    p.scene->insertBlock(QStringLiteral("On_Delay"), QStringLiteral("delay1"), QPoint(300, 200), true);
    EXPECT_EQ(warning, QStringLiteral("warning!|This instantiated function block is only allowed to be called once."));
    EXPECT_EQ(p.manager->itemMap().size(), items);

    p.scene->insertBlock(QStringLiteral("TON"), QStringLiteral("T1"), QPoint(300, 200), true);
    p.scene->insertBlock(QStringLiteral("TON"), QStringLiteral("T1"), QPoint(300, 300), true);
    EXPECT_EQ(p.manager->itemMap().size(), items + 2);
}
