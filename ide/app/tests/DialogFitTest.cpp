// Every dialog of the assembled IDE, made as the IDE makes it and filled with
// the most a user puts into it, opens whole within the screen (never more
// than 1366 x 768, frame included) and centred on the window it opens over.
#include "AssembledApp.h"

#include "app/ApplicationAssembly.h"

#include "tree/library/AddToFavoritesDialog.h"
#include "variables/ui/ArrayDefineDialog.h"
#include "cfc/CommentEditDialog.h"
#include "shell/CreateNewProjectDialog.h"
#include "core/CustomInputDialog.h"
#include "project/ui/CycleTimeDialog.h"
#include "config/DialogAddExtendDevice.h"
#include "modbus/DialogFuncCodeSelect.h"
#include "hmi/DisplaySetFormatDialog.h"
#include "hmi_resources/DisplayStringListComponent.h"
#include "shell/DownloadFileDialog.h"
#include "tree/EditPouDescriptionDialog.h"
#include "shell/ExampleProjectDialog.h"
#include "modbus/FieldTable.h"
#include "modbus/FieldVarSelectDialog.h"
#include "cfc/FunctionSelectDialog.h"
#include "project/ui/InterruptVarDialog.h"
#include "tree/library/LinkLibraryDialog.h"
#include "sfblocks/LogoParamSettingDialog.h"
#include "sfblocks/LogoSettingDialogCreator.h"
#include "shell/MainProcessControl.h"
#include "shell/MainWindow.h"
#include "tree/library/ManagerLibraryDialog.h"
#include "modbus/ModbusCustomerEditor.h"
#include "online/ModbusFileDownloadDialog.h"
#include "shell/ModbusSetting.h"
#include "online/ModbusTcpConnectDialog.h"
#include "project/ui/NewPouDialog.h"
#include "shell/NewProjectDialog.h"
#include "shell/ProgrammingMainWindow.h"
#include "foundation/PublicResource.h"
#include "core/RefershVariableDialog.h"
#include "cfc/RenameInstanceDialog.h"
#include "shell/SaveTemplateDialog.h"
#include "shell/SavsAsDialog.h"
#include "shell/SecurityConfigDialog.h"
#include "cfc/SelectInOutputDialog.h"
#include "shell/SetDataFormatDialog.h"
#include "foundation/SharedTables.h"
#include "core/MessageBoxWidth.h"
#include "hmi_resources/StringListItemDelegate.h"
#include "hmi_resources/StringListTableModel.h"
#include "hmi_resources/StringListsEditDialog.h"
#include "project/ui/TaskAddProgramDialog.h"
#include "project/ui/TaskConfigDialog.h"
#include "shell/UploadProjectDialog.h"
#include "variables/assistant/VarAssistantDialog.h"
#include "variables/assistant/VarRenameDialog.h"
#include "variables/ui/VarTypeAssistantDialog.h"
#include "hmi/VisiablePropertyDialog.h"

#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QMessageBox>
#include <QRadioButton>
#include <QScreen>

#include <functional>
#include <memory>
#include <vector>

namespace {

// A name as long as a user gives one, and a list as long as a project holds.
QString longName(int n) { return QStringLiteral("Conveyor_Section_%1_Motor_Overload_Alarm").arg(n); }
// The names differ only in their number, counted from 0: manyNames(3) ends with longName(2). Lists
// built from it therefore hold no duplicates.
QStringList manyNames(int count)
{
    QStringList names;
    for (int i = 0; i < count; ++i)
        names << longName(i);
    return names;
}

// What a dialog shows and does not own, gone after the dialog.
struct Keep
{
    // A shared_ptr to void takes data of whatever type a case needs and still destroys it as the
    // type it was created with.
    std::vector<std::shared_ptr<void>> data;
    // Parent for QObjects that a dialog uses without owning. They are deleted with the Keep, so a
    // case has nothing to free by hand.
    QObject owner;
};

// One dialog to measure. A maker is handed the Keep of its own round and must store there whatever
// the dialog goes on pointing to after the maker returns.
struct Case
{
    const char *name;
    // Makes the dialog as the IDE does.
    std::function<QDialog *(Keep *keep)> make;
    // When true, the test must not delete the dialog, since its maker would be left with a
    // dangling pointer and could hand it out again.
    bool cached = false; // kept by its maker for the whole run
};

// The table is built during static initialisation, before main runs, when no widget may be created
// yet. That is why each entry is a function: the dialogs, and the road:: objects they need, are
// first asked for inside the running test.
const Case cases[] = {
    {"add expansion modules",
        [](Keep *) { return new DialogAddExtendDevice(road::resource().getExtensionDevices()); }},
    {"link library", [](Keep *) { return new LinkLibraryDialog(road::assembly()->control()->prompts()); }},
    {"add to favourites", [](Keep *) { return new AddToFavoritesDialog(manyNames(60), longName(1), road::window()); }},
    {"manage libraries",
        [](Keep *) {
            return new ManagerLibraryDialog(road::window()->programmingWindow()->libraryPane(),
                                            road::assembly()->control()->prompts());
        }},
    {"POU description",
        [](Keep *) { return new EditPouDescriptionDialog(longName(0), manyNames(40).join(QLatin1Char('\n'))); }},
    {"Modbus device type editor",
        [](Keep *) {
            // The editor is given a new definition before it is shown, so it is measured with one
            // open.
            auto *editor = new ModbusCustomerEditor;
            editor->newDefinition();
            return editor;
        }},
    {"function code", [](Keep *) { return new DialogFuncCodeSelect(road::window()); }},
    {"CFC input or output", [](Keep *) { return new SelectInOutputDialog; }},
    {"CFC function", [](Keep *) { return new FunctionSelectDialog; }},
    {"CFC comment", [](Keep *) { return new CommentEditDialog(manyNames(80).join(QLatin1Char(' '))); }},
    {"instance name",
        [](Keep *) { return new RenameInstanceDialog([](const QString &) { return true; }, longName(2)); }},
    {"download files", [](Keep *) { return new DownloadFileDialog; }},
    {"upload folder", [](Keep *) { return new UploadProjectDialog(road::assembly()->prompts(), true, QString()); }},
    {"open uploaded",
        [](Keep *) {
            return new UploadProjectDialog(road::assembly()->prompts(), false,
                                           QStringLiteral("/home/user/projects/") + longName(3));
        }},
    {"new project (template)",
        [](Keep *) { return new NewProjectDialog(road::assembly()->prompts(), road::resource()); }},
    {"save as template", [](Keep *) { return new SaveTemplateDialog; }},
    {"password prompt", [](Keep *) { return new CustomInputDialog; }},
    {"password protection",
        [](Keep *) { return new SecurityConfigDialog(road::assembly()->prompts(), QStringLiteral("secret")); }},
    {"field variable",
        [](Keep *keep) {
            // The dialog receives pointers to records, so the list lives on the heap and is shared
            // with the Keep. A local list would be gone as soon as this maker returned.
            auto records = std::make_shared<QList<FieldVariableRecord>>();
            for (int i = 0; i < 400; ++i) {
                FieldVariableRecord r;
                r.name = longName(i);
                r.description = longName(i + 1000);
                records->append(r);
            }
            keep->data.push_back(records);
            // Addresses are collected only after the last append. Taken inside the first loop,
            // they could be left dangling when the growing list moved its records.
            QList<FieldVariableRecord *> pointers;
            for (FieldVariableRecord &r : *records)
                pointers << &r;
            auto *dialog = new FieldVarSelectDialog;
            dialog->setVariables(pointers);
            return dialog;
        }},
    {"link settings", [](Keep *keep) { return new ModbusSettingDialog(new ModbusSetting(&keep->owner), nullptr); }},
    {"new project",
        [](Keep *) {
            auto *wizard = new CreateNewProjectDialog(road::assembly()->prompts(), road::resource());
            // The series with the most models and IO chosen, as a user does first.
            if (auto *series = wizard->findChild<QRadioButton *>(QStringLiteral("radioButton_NOXA_3")))
                series->click();
            return wizard;
        }},
    {"save as", [](Keep *) { return new SavsAsDialog(road::assembly()->prompts()); }},
    {"examples",
        [](Keep *) {
            return new ExampleProjectDialog(nullptr,
                                            ExampleProjectDialog::examplesFolder(road::resource().programDir()));
        }},
    {"watch format", [](Keep *) { return new SetDataFormatDialog(6, 500, QStringLiteral(",")); }},
    {"refresh variables",
        [](Keep *) {
            // The three names are filled in by a single call. Each has 39 characters, which makes
            // the question far longer than its bare pattern.
            return new RefershVariableDialog(
                QStringLiteral("The variable \"%1\" is referenced at \"Display:%2 item:type=StringList,id=117,"
                               "property=Visibility\".Should it be synchronized and modified to \"%3\" ?")
                    .arg(longName(5), longName(6), longName(7)));
        }},
    {"file download", [](Keep *) { return new ModbusFileDownloadDialog; }},
    {"search controllers", [](Keep *) { return new ModbusTcpConnectDialog; }},
    {"task", [](Keep *) { return new TaskConfigDialog(nullptr, nullptr, road::prompts()); }},
    {"task program",
        [](Keep *) {
            QList<QStringList> rows;
            for (const QString &name : manyNames(200))
                rows << QStringList {name, QStringLiteral("PROGRAM")};
            return new TaskAddProgramDialog(rows);
        }},
    {"cycle time", [](Keep *) { return new CycleTimeDialog(QStringLiteral("T#1d2h3m4s5ms")); }},
    {"interrupt variable", [](Keep *) { return new InterruptVarDialog(manyNames(200)); }},
    {"new POU", [](Keep *) { return new NewPouDialog; }},
    {"display format",
        [](Keep *) { return new DisplaySetFormatDialog(QStringLiteral("%8.3f"), QStringLiteral("REAL"), 1); }},
    {"visibility",
        [](Keep *) {
            return new VisiablePropertyDialog({VAR_TYPE_BOOL}, {QStringLiteral("True"), QStringLiteral("Variable")});
        }},
    {"variable type", [](Keep *) { return new VarTypeAssistantDialog; }},
    {"array", [](Keep *) { return new ArrayDefineDialog(ArrayDefine(), road::assembly()->prompts()); }},
    {"rename variable",
        [](Keep *) { return new VarRenameDialog(manyNames(200), longName(4), road::assembly()->prompts()); }},
    {"create variable",
        [](Keep *) { return new CreateVariableDialog(manyNames(200), nullptr, road::assembly()->prompts()); }},
    {"variable assistant", [](Keep *) { return new VarAssistantDialog; }},
    {"string list",
        [](Keep *keep) {
            // The list, the model and the delegate all end up as children of the Keep's owner. The
            // dialog merely refers to them, so they have to outlive it and still be freed once the
            // round ends.
            auto *list = new DisplayStringListComponent(nullptr, QStringLiteral("strList"), nullptr, &keep->owner);
            QList<StringListEntry> entries;
            for (const QString &name : manyNames(100))
                entries.append({name, QStringLiteral("TRUE"), true});
            list->setEntries(entries);
            auto *model = new StringListTableModel(list);
            model->setParent(&keep->owner);
            auto *delegate = new StringListItemDelegate(list);
            delegate->setParent(&keep->owner);
            return new StringListsEditDialog(model, delegate);
        }},
    {"Set Param of the weekly timer",
        [](Keep *) { return LogoSettingDialogCreator::instance()->dialogForType(QStringLiteral("Weekly_Timer")); },
        true},
    {"warning",
        [](Keep *) {
            auto *box = new QMessageBox(QMessageBox::Warning, QStringLiteral("warning!"),
                QStringLiteral("Upload failed: no project stored on the controller."), QMessageBox::Ok);
            // Called before the box is returned, so the size the test measures already includes
            // its effect.
            widenForTitle(box);
            return static_cast<QDialog *>(box);
        }},
};

// Formats a rectangle for failure messages as position, then size: a 300 by 200 rectangle at 10,
// 20 reads "10,20 300x200".
QString text(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace

// Each round makes one dialog, shows it over the main window, measures it and hides it again. The
// measurements are EXPECTs, so one dialog that does not fit leaves the rest to be checked, while a
// maker that returns null or a dialog that stays invisible ends the test.
TEST(DialogFit, EveryDialogFitsTheScreenCentredOnItsWindow)
{
    MainWindow *window = road::window();
    ASSERT_TRUE(window);
    // The other road tests find the window as they left it, also after a failure here.
    struct Restore
    {
        MainWindow *window;
        QRect geometry;
        // Running in a destructor, this also happens when an ASSERT returns early. The geometry is
        // captured in the initialiser below, before the test resizes the window.
        ~Restore() { window->setGeometry(geometry); }
    } restore {window, window->geometry()};
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Off the screen's middle, so that a dialog centred on the screen is not on the window.
    window->setGeometry(screen.x() + 20, screen.y() + 20, screen.width() * 3 / 5, screen.height() * 3 / 5);
    QApplication::setActiveWindow(window);
    // The room is the top left 1366 x 768 of the available area, or the whole area where that is
    // smaller. On a 1920 x 1080 area at 0,0 the window becomes 1152 x 648 at 20,20, so its centre
    // lies near 596,344 and not at the screen's 960,540.
    const QRect room = screen.intersected(QRect(screen.topLeft(), QSize(1366, 768)));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the owning pointer below, because locals are destroyed in reverse order:
        // the dialog goes first, then the data and objects it still points to.
        Keep keep;
        QDialog *dialog = c.make(&keep);
        ASSERT_TRUE(dialog);
        const std::unique_ptr<QDialog> owned(c.cached ? nullptr : dialog);
        // Repeated for each dialog, since showing and hiding the one before may have moved the
        // activation away from the main window.
        QApplication::setActiveWindow(window);
        // Uses show and not exec, which would block in its own event loop until somebody closed
        // the dialog.
        dialog->show();
        ASSERT_TRUE(dialog->isVisible());
        // The whole frame on the screen, title bar and border counted where the system draws none.
        const QRect frame = dialog->frameGeometry();
        // Without system decorations the frame equals the dialog and both differences are 0, so at
        // least 16 by 40 is assumed. In a room of 1366 x 768 a dialog of 1350 x 728 then just
        // passes, and one pixel more in either direction fails.
        const QSize border(
            std::max(frame.width() - dialog->width(), 16), std::max(frame.height() - dialog->height(), 40));
        EXPECT_TRUE(room.contains(frame)) << text(frame).toStdString() << " room " << text(room).toStdString();
        EXPECT_LE(dialog->width() + border.width(), room.width()) << dialog->width();
        EXPECT_LE(dialog->height() + border.height(), room.height()) << dialog->height();
        // Its whole layout fits that size: nothing is cut off below or to the right.
        if (dialog->layout()) {
            // A dialog can be given a fixed or maximum size below what its layout needs, and it
            // would then pass the screen checks with its contents squeezed or clipped. Comparing
            // with the layout's own minimum catches that.
            const QSize least = dialog->layout()->totalMinimumSize();
            EXPECT_LE(least.width(), dialog->width()) << least.width();
            EXPECT_LE(least.height(), dialog->height()) << least.height();
        }
        // Its buttons where the user sees them.
        for (QDialogButtonBox *buttons : dialog->findChildren<QDialogButtonBox *>()) {
            // The search goes through all nested children, so it can meet button boxes on pages
            // not currently shown. Their position says nothing about what the user sees.
            if (!buttons->isVisibleTo(dialog))
                continue;
            // A widget's own position is relative to its parent, while the room is in screen
            // coordinates, hence the mapping.
            const QRect at(buttons->mapToGlobal(QPoint(0, 0)), buttons->size());
            EXPECT_TRUE(room.contains(at)) << text(at).toStdString();
        }
        // Centred on the window, moved no further than into the room.
        QRect wanted(QPoint(0, 0), frame.size());
        wanted.moveCenter(window->frameGeometry().center());
        // QRect::right() is left + width - 1, hence the + 1. In a room spanning 0 to 1365, a frame
        // 1000 wide may start at 366 at most, so a centred start of 500 becomes 366. The outer max
        // is applied last, so a frame wider than the room is expected at its left edge.
        wanted.moveLeft(std::max(std::min(wanted.left(), room.right() - wanted.width() + 1), room.left()));
        wanted.moveTop(std::max(std::min(wanted.top(), room.bottom() - wanted.height() + 1), room.top()));
        // The distance is the sum of the horizontal and vertical offsets. Allowing 2 leaves one
        // pixel each way for the rounding of halved odd sizes.
        EXPECT_LE((frame.topLeft() - wanted.topLeft()).manhattanLength(), 2)
            << text(frame).toStdString() << " wanted " << text(wanted).toStdString();
        // A cached dialog is not deleted at the end of the round, so without this it would stay
        // open over the window during the following cases.
        dialog->hide();
    }
}
