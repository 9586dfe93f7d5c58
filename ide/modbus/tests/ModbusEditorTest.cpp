/*
 * Operates the custom device type editor as a user would, by clicking its buttons and filling its
 * fields, and checks the files it writes, the warnings it gives and its modified mark. File
 * dialogs, questions and message boxes are answered from lists that a test fills before the click
 * that needs them, and each request is logged for comparison. The fixture empties the device
 * folder before and after each test, so a saved type cannot leak into the next one.
 */
#include "ModbusTreeFixture.h"

#include "modbus/DialogFuncCodeSelect.h"
#include "modbus/ModbusCustomerEditor.h"
#include "modbus/ModbusDeviceDefine.h"
#include "modbus/ModbusDeviceDefineManager.h"
#include "modbus/ModbusTreeViews.h"
#include "foundation/Utils.h"
#include "modbus/tests/FunctionCodeAnswer.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDomDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {
// A file that cannot be opened reads as empty.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

class EditorTest : public RegisterTreeTest
{
protected:
    void SetUp() override
    {
        RegisterTreeTest::SetUp();
        // Turned on before the folder is asked for and removed, so that locations taken from
        // QStandardPaths are the test ones and not the user's own.
        QStandardPaths::setTestModeEnabled(true);
        QDir(modbusDevicesDir()).removeRecursively();
        auto asker = [this](bool save) {
            return [this, save](const QString &caption, const QString &start, const QString &filter) {
                files << caption + "|" + start + "|" + filter + "|" + (save ? "save" : "open");
                return fileAnswers.isEmpty() ? QString() : fileAnswers.takeFirst();
            };
        };
        scripted.onOpenFile = asker(false);
        scripted.onSaveFile = asker(true);
        // Runs after the dialogs are scripted, and gives each test an unmodified, unnamed type.
        editor.newDefinition();
    }
    void TearDown() override
    {
        QDir(modbusDevicesDir()).removeRecursively();
        RegisterTreeTest::TearDown();
    }
    // Uses EXPECT because ASSERT cannot be used in a function that returns a value; the name tells
    // which widget was not found.
    template <typename T>
    T *child(const char *name)
    {
        T *w = editor.findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    void click(const char *name) { child<QPushButton>(name)->click(); }
    // QLineEdit emits editingFinished on Enter or on losing focus, not on setText, so the signal
    // is sent by hand.
    void type(const char *name, const QString &text)
    {
        auto *edit = child<QLineEdit>(name);
        edit->setText(text);
        emit edit->editingFinished();
    }
    // Asks isHidden and not isVisible: in most tests the editor is not shown, and a child of a
    // window that is not shown does not count as visible.
    bool dirty() { return !child<QLabel>("dirtyLabel")->isHidden(); }

    // Constructed after the base class, which owns the scripted prompts it points to.
    ModbusCustomerEditor editor{&scripted};
    QStringList files, fileAnswers;
    QTemporaryDir dir;
};

// New, pump, FC_03 with a second register, Save: the user's library gets pump.modbusdefine.
TEST_F(EditorTest, ANewTypeIsSavedIntoTheLibraryAndListedAfterwards)
{
    EXPECT_EQ(editor.windowTitle(), "Modbus Custom Editor");
    EXPECT_FALSE(dirty());
    type("nameLineEdit", "pump");
    EXPECT_TRUE(dirty());
    answerFunctionCode(scripted, "radioButton_3");
    click("addButton");
    // Adding a register needs a selected block. The new block already has one register, so the
    // file ends up with two.
    editor.treeView()->selectionModel()->select(editor.model()->index(0, 0), QItemSelectionModel::ClearAndSelect);
    click("addRegisterButton");
    const QString proposal = modbusDevicesDir() + "/pump.modbusdefine";
    fileAnswers = QStringList{proposal};
    click("saveButton");
    // Comparing the whole list also proves that a single dialog was opened, and that it proposed
    // the device folder with the type's name as file name.
    EXPECT_EQ(files, QStringList("Save File|" + proposal + "|Images (*.modbusdefine)|save"));
    EXPECT_FALSE(dirty());
    EXPECT_EQ(child<QLabel>("filePathLineEdit")->text(), proposal);
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(fileBytes(proposal)));
    // A type file is written without an XML declaration, whereas an exported register file has
    // one.
    EXPECT_FALSE(fileBytes(proposal).startsWith("<?xml"));
    const QDomElement root = doc.documentElement();
    EXPECT_EQ(root.tagName(), "modbusDeviceDefine");
    EXPECT_EQ(root.attribute("name"), "pump");
    EXPECT_EQ(root.firstChildElement("communication").attribute("modbusRTU"), "true");
    EXPECT_EQ(root.firstChildElement("byteOder").attribute("option"), "Small endian with words swapped");
    const QDomElement block = root.firstChildElement("functionCodeList").firstChildElement("functionCode");
    EXPECT_EQ(block.attribute("code"), "FC_03");
    EXPECT_EQ(block.elementsByTagName("register").size(), 2);

    // A later change goes to the same file without a dialog.
    type("descriptionLineEdit", "water");
    click("saveButton");
    EXPECT_EQ(files.size(), 1);
    EXPECT_TRUE(fileBytes(proposal).contains("water"));

    ModbusDeviceDefineManager library;
    // Reads the same folder the editor saved to, so the new type is found without naming its path.
    library.loadDefinitions();
    ASSERT_NE(library.findDefine("pump"), nullptr);
    EXPECT_EQ(library.rtuTable()->item(0, 0)->text(), "pump");
}

TEST_F(EditorTest, TreeChangesWithoutTheModelsSignalMarkTheTypeModifiedToo)
{
    type("nameLineEdit", "valve");
    answerFunctionCode(scripted, "radioButton_4");
    click("addButton");
    // Replaces the earlier answer for the same dialog, so the blocks are now FC_04 at row 0 and
    // FC_03 at row 1.
    answerFunctionCode(scripted, "radioButton_3");
    click("addButton");
    const QString path = dir.filePath("valve.modbusdefine");
    fileAnswers = QStringList{path};
    click("saveButton");
    ASSERT_FALSE(dirty());
    editor.treeView()->selectionModel()->select(editor.model()->index(1, 0), QItemSelectionModel::ClearAndSelect);
    // Moves FC_03 to the top. The mark must appear for this, for the undo and for the removal, or
    // the change could be lost without a question.
    click("upButton");
    EXPECT_TRUE(dirty());
    click("saveButton");
    EXPECT_FALSE(dirty());
    EXPECT_LT(fileBytes(path).indexOf("FC_03"), fileBytes(path).indexOf("FC_04"));
    // The undo works across the save: FC_04 is first again, so the file and the tree differ and
    // the type is modified.
    editor.model()->undo();
    EXPECT_TRUE(dirty());
    click("saveButton");
    // Row 0 is FC_04 because of the undo, so removing it leaves just FC_03 in the file.
    editor.treeView()->selectionModel()->select(editor.model()->index(0, 0), QItemSelectionModel::ClearAndSelect);
    click("removeButton");
    EXPECT_TRUE(dirty());
    click("saveButton");
    EXPECT_FALSE(fileBytes(path).contains("FC_04"));
}

TEST_F(EditorTest, ASaveThatCannotBeWrittenOrHasNoNameOrNoWordOrderKeepsTheMark)
{
    answerFunctionCode(scripted, "radioButton");
    click("addButton");
    click("saveButton");
    // The name is checked before the dialog, so no file is asked for.
    EXPECT_EQ(warnings, QStringList("Warning: Device name is Empty"));
    EXPECT_TRUE(files.isEmpty());
    type("nameLineEdit", "meter");
    // The parent folder does not exist, so the write fails. The chosen path is then not adopted:
    // the type stays modified and still needs a file name.
    fileAnswers = QStringList{dir.filePath("missing/folder/meter.modbusdefine")};
    click("saveButton");
    EXPECT_TRUE(dirty());
    EXPECT_TRUE(editor.needsFileName());
    // Index -1 means that nothing is chosen. The name is set by now, so the word order is what
    // stops this save.
    child<QComboBox>("comboBox")->setCurrentIndex(-1);
    warnings.clear();
    click("saveButton");
    EXPECT_EQ(warnings, QStringList("Warning: Modbus 32bit words order is not chosen"));
    EXPECT_TRUE(dirty());
}

TEST_F(EditorTest, UnsavedChangesAreAskedAboutBeforeNewOpenAndClose)
{
    type("nameLineEdit", "meter");
    answers = {QMessageBox::Cancel};
    click("newButton");
    EXPECT_EQ(questions, QStringList("Application: The file has been modified. Do you want to save the changes?"));
    EXPECT_EQ(child<QLineEdit>("nameLineEdit")->text(), "meter");
    // The window has to be shown here, since the checks on close look at its visibility.
    editor.show();
    // Cancel makes the editor refuse to close; the window stays open with its contents.
    answers = {QMessageBox::Cancel};
    editor.close();
    EXPECT_TRUE(editor.isVisible());
    // No discards the changes and goes on: the fields are empty and the mark is gone, so the close
    // that follows has nothing to ask.
    answers = {QMessageBox::No};
    click("newButton");
    EXPECT_EQ(child<QLineEdit>("nameLineEdit")->text(), "");
    EXPECT_FALSE(dirty());
    questions.clear();
    editor.close();
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_FALSE(editor.isVisible());
}

TEST_F(EditorTest, AnOpenedTypeKeepsItsFileUntilItsNameChangesAndImportsUndoAsOne)
{
    const QString path = dir.filePath("a.modbusdefine");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // This word order is in the spelling that type files do not know. Opening still succeeds, but
    // the combo box shows no choice and the type is not counted as modified.
    file.write(R"(<modbusDeviceDefine name="A" version="1" description="d">
 <communication modbusRTU="false" modbusTCP="true"/>
 <maxMessageSize bit="16" reg="8"/>
 <byteOder option="bigEndianNotWordSwapped"/>
 <functionCodeList><functionCode code="FC_03" startAddress="10"><register name="x" dataType="REAL"/></functionCode></functionCodeList>
</modbusDeviceDefine>)");
    // Closed so that the text is on disk before the editor opens the file.
    file.close();
    fileAnswers = QStringList{path};
    click("openButton");
    EXPECT_EQ(files.last(), "Open|" + modbusDevicesDir() + "|*modbusdefine|open");
    EXPECT_EQ(child<QLineEdit>("nameLineEdit")->text(), "A");
    EXPECT_EQ(child<QComboBox>("comboBox")->currentIndex(), -1);
    EXPECT_FALSE(editor.needsFileName());
    EXPECT_FALSE(dirty());
    EXPECT_EQ(editor.definition()->root()->child(0)->child(0)->modbusAddress(), 10);

    const QString regs = dir.filePath("r.modbusreg");
    fileAnswers = QStringList{regs};
    // The export works although no word order is chosen; only saving the type insists on one.
    click("pushButton_export");
    EXPECT_TRUE(fileBytes(regs).startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"));
    fileAnswers = QStringList{regs};
    // Brings the exported block back as a second one beside the original. A single undo removes it
    // again, however many registers the block has.
    click("pushButton_import");
    EXPECT_EQ(editor.definition()->root()->childCount(), 2);
    EXPECT_TRUE(dirty());
    editor.model()->undo();
    EXPECT_EQ(editor.definition()->root()->childCount(), 1);

    const QByteArray before = fileBytes(path);
    // A new name cuts the link to the opened file, so the next save asks for a path and
    // a.modbusdefine is not overwritten.
    type("nameLineEdit", "B");
    EXPECT_TRUE(editor.needsFileName());
    EXPECT_EQ(child<QLabel>("filePathLineEdit")->text(), "");
    // Chosen because the save is refused while the index is -1.
    child<QComboBox>("comboBox")->setCurrentIndex(2);
    fileAnswers = QStringList{dir.filePath("b.modbusdefine")};
    click("saveButton");
    EXPECT_EQ(fileBytes(path), before);
    EXPECT_TRUE(QFile::exists(dir.filePath("b.modbusdefine")));
}

// A device-type file and a register file nested 30 000 deep: each is refused
// with the file named and the line and column, and the open type keeps its
// name, its blocks and its undo history.
TEST_F(EditorTest, DeepTypeAndRegisterFilesAreRefusedAndChangeNothing)
{
    const QByteArray deep = "<modbusRegisters>\n" + QByteArray("<functionCodeList>").repeated(30000)
        + QByteArray("</functionCodeList>").repeated(30000) + "</modbusRegisters>";
    const QString regs = dir.filePath("deep.modbusreg");
    const QString type = dir.filePath("deep.modbusdefine");
    for (const QString &path : {regs, type}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(deep);
    }
    // Gives the type a block and an undo step, so there is something to lose if a refused file
    // were to touch the open type.
    answerFunctionCode(scripted, "radioButton_3");
    click("addButton");
    const QString name = child<QLineEdit>("nameLineEdit")->text();
    const int blocks = editor.definition()->root()->childCount();
    const int steps = editor.model()->undoStack()->count();
    warnings.clear();
    fileAnswers = QStringList{regs};
    click("pushButton_import");
    // The added block makes the type modified, so opening asks first. No lets it go on to the
    // file, and the refusal must still leave the block in place: answering No alone does not
    // discard it.
    answers = {QMessageBox::No};
    fileAnswers = QStringList{type};
    click("openButton");
    // Asserted because the two entries are read by index below.
    ASSERT_EQ(warnings.size(), 2);
    EXPECT_TRUE(warnings[0].startsWith("warning: The register file \"deep.modbusreg\" could not be read. Line 2, column "))
        << warnings[0].toStdString();
    EXPECT_TRUE(warnings[1].startsWith("warning: The device file \"deep.modbusdefine\" could not be read. Line 2, column "))
        << warnings[1].toStdString();
    EXPECT_TRUE(warnings[1].contains("too many nested elements (limit is 256)"));
    EXPECT_EQ(child<QLineEdit>("nameLineEdit")->text(), name);
    EXPECT_EQ(blocks, 1);
    EXPECT_EQ(editor.definition()->root()->childCount(), blocks);
    // An unchanged count shows that the refused import left no empty step on the stack.
    EXPECT_EQ(editor.model()->undoStack()->count(), steps);
}
