/*
 * Answers the dialogs of the running application and wraps whole journeys around them. One group
 * of functions builds steps, callables that recognise their dialog, fill it with clicks and keys
 * and close it. The other group pushes such steps, triggers the toolbar or menu action that opens
 * the dialogs, and waits until the queue is empty. The push must come first, because a modal
 * dialog keeps control until it is closed. Steps run after the function that built them has
 * returned, so they capture their values by copy.
 */
#include "RoadDialogs.h"

#include "AssembledApp.h"
#include "compile/Workbench.h"
#include "foundation/PublicResource.h"
#include "online/ModbusController.h"
#include "online/ModbusWorker.h"
#include "shell/AppManager.h"
#include "shell/LinkControl.h"
#include "shell/MainProcessControl.h"
#include "shell/MainWindow.h"
#include "app/ApplicationAssembly.h"
#include "shell/CreateNewProjectDialog.h"
#include "shell/NewProjectDialog.h"
#include "shell/SavsAsDialog.h"

#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>

namespace road {

bool waitForAnswers(int ms)
{
    const bool done = QTest::qWaitFor([] { return Answers::isEmpty(); }, ms);
    EXPECT_TRUE(done) << Answers::pending().join(", ").toStdString();
    // Steps left over after a timeout are dropped, or they would answer the dialogs of whatever
    // runs next.
    if (!done)
        Answers::clear();
    return done;
}

void chooseInMenu(const std::function<void()> &open, const QString &entry, const std::function<void()> &then)
{
    // The menu's own step goes in first and those of `then` behind it, matching the order in which
    // the menu and the things it opens appear.
    Answers::push(entry, chooseMenuEntry(entry));
    if (then)
        then();
    open();
    ASSERT_TRUE(waitForAnswers());
}

Answers::Step chooseFile(const QString &path)
{
    return answer<QFileDialog>([path](QFileDialog *dialog) {
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        ASSERT_TRUE(name);
        name->setFocus();
        name->setText(path);
        QTest::keyClick(name, Qt::Key_Return);
    });
}

Answers::Step nameProject(const QString &name, const QString &baseDir, QString *proposedName)
{
    return answer<SavsAsDialog>([=](SavsAsDialog *dialog) {
        auto *nameEdit = dialog->findChild<QLineEdit *>(QStringLiteral("lineEdit_Name"));
        auto *pathEdit = dialog->findChild<QLineEdit *>(QStringLiteral("lineEdit_Path"));
        ASSERT_TRUE(nameEdit && pathEdit);
        // The proposal is read before the field is retyped. The pointer is written when the dialog
        // appears, so its target has to live until the answers have been waited for.
        if (proposedName)
            *proposedName = nameEdit->text();
        retype(nameEdit, name);
        retype(pathEdit, baseDir);
        clickOk(dialog);
    });
}

Answers::Step newProjectWizard(const QString &name, const QString &folder, const QString &model, QString *containsLcd)
{
    return [=](QWidget *w) {
        auto *dialog = qobject_cast<CreateNewProjectDialog *>(w);
        if (!dialog)
            return false;
        retype(dialog->findChild<QLineEdit *>(QStringLiteral("lineEdit_ProjectName")), name);
        retype(dialog->findChild<QLineEdit *>(QStringLiteral("lineEdit_ProjectDir")), folder);
        // The series of the model, as the catalogue groups them.
        const QMap<QString, QList<DeviceModelInfo>> series = road::resource().getDeviceInfoMap();
        // The radio button's name is built from the map key under which the model is listed. The
        // series is clicked before the table is searched, so the search sees the rows of that
        // series.
        for (auto it = series.cbegin(); it != series.cend(); ++it) {
            for (const DeviceModelInfo &m : it.value())
                if (m.norvaltName == model)
                    QTest::mouseClick(dialog->findChild<QRadioButton *>(QStringLiteral("radioButton_") + it.key()),
                                      Qt::LeftButton);
        }
        auto *table = dialog->findChild<QTableView *>(QStringLiteral("tableView"));
        QModelIndex row;
        for (int r = 0; table && r < table->model()->rowCount() && !row.isValid(); ++r) {
            for (int c = 0; c < table->model()->columnCount(); ++c) {
                if (table->model()->index(r, c).data().toString() == model)
                    row = table->model()->index(r, c);
            }
        }
        // Without a row the wizard is rejected and the step still reports itself done. The
        // recorded failure tells the cause, and no open dialog is left to block the run.
        if (!row.isValid()) {
            ADD_FAILURE() << "no row " << model.toStdString();
            dialog->reject();
            return true;
        }
        // Scrolling comes first because visualRect of a row out of view lies outside the viewport,
        // where the click would miss.
        table->scrollTo(row);
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, table->visualRect(row).center());
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("pushButton_NextPage")), Qt::LeftButton);
        if (containsLcd) {
            // The label is read after the move to the next page, since isVisible is false while
            // its page is hidden. A missing or hidden label yields an empty string.
            auto *lcd = dialog->findChild<QLabel *>(QStringLiteral("label_masterLCD"));
            *containsLcd = lcd && lcd->isVisible() ? lcd->text() : QString();
        }
        QPushButton *ok = okButton(dialog);
        EXPECT_TRUE(ok && ok->isEnabled()) << model.toStdString();
        if (ok && ok->isEnabled())
            QTest::mouseClick(ok, Qt::LeftButton);
        else
            dialog->reject();
        return true;
    };
}

Answers::Step linkDialogTo(quint16 port)
{
    return [port](QWidget *w) {
        if (w->objectName() != QLatin1String("ModbusSettingDialog"))
            return false;
        auto *address = w->findChild<QComboBox *>(QStringLiteral("comboBox"));
        auto *portSpin = w->findChild<QSpinBox *>(QStringLiteral("IpPortSpinBox"));
        // With a part missing the step declines the dialog and touches nothing in it.
        if (!address || !portSpin || !address->lineEdit())
            return false;
        retype(address->lineEdit(), QStringLiteral("127.0.0.1"));
        portSpin->setFocus();
        QTest::keyClick(portSpin, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(portSpin, QString::number(port));
        clickOk(w);
        return true;
    };
}

namespace {
ModbusController *link() { return road::workbench().getModbusController(); }
} // namespace

// Each stage must succeed before the next starts: link down, settings answered, link up, model
// told. The limits add up to 30 + 10 + 60 + 60 seconds, so a failing call can take 160 seconds.
bool linkControllerAt(quint16 port)
{
    // The link settings open only while unlinked: the link of an earlier road may still be closing.
    if (!QTest::qWaitFor([] { return link()->modbusState() == ModbusWorker::Unconnected; }, 30000))
        return false;
    Answers::push(QStringLiteral("link settings"), linkDialogTo(port));
    QTest::mouseClick(window()->connectionButton(), Qt::LeftButton);
    if (!waitForAnswers(10000))
        return false;
    press(QStringLiteral("action_modbus_connect"));
    MainProcessControl *control = assembly()->control();
    return QTest::qWaitFor([] { return link()->modbusState() == 1; }, 60000)
           && QTest::qWaitFor([control] { return !control->link()->getConnectedModel().isEmpty(); }, 60000);
}

bool unlinkController()
{
    // The same toolbar action connects and disconnects, so it is pressed only when the state says
    // the link is up. Any other state counts as nothing to close and returns true at once.
    if (link()->modbusState() != 1)
        return true;
    press(QStringLiteral("action_modbus_connect"));
    return QTest::qWaitFor([] { return link()->modbusState() == ModbusWorker::Unconnected; }, 30000);
}

bool newProjectThroughWizard(const QString &name, const QString &folder, const QString &model)
{
    Answers::push(QStringLiteral("wizard"), newProjectWizard(name, folder, model));
    press(QStringLiteral("action_new_project"));
    return waitForAnswers() && assembly()->control()->isProjectOpen();
}

Answers::Step answerQuestion(QString *text, int *defaultButton, int button)
{
    // Both pointers are written without a check, so neither may be null and both targets must
    // outlive the step. Text and default are stored before the button is pressed, while the box is
    // still open.
    return [=](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        if (!box)
            return false;
        *text = box->text();
        *defaultButton = box->defaultButton() ? box->standardButton(box->defaultButton()) : QMessageBox::NoButton;
        if (button != QMessageBox::NoButton)
            QTest::mouseClick(box->button(QMessageBox::StandardButton(button)), Qt::LeftButton);
        else
            QTest::keyClick(box, Qt::Key_Return);
        return true;
    };
}

Answers::Step switchModelTo(const QString &model)
{
    return answer<NewProjectDialog>([model](NewProjectDialog *d) {
        auto *models = d->findChild<QComboBox *>(QStringLiteral("comboBox"));
        ASSERT_TRUE(models);
        ASSERT_GE(models->findText(model), 0) << model.toStdString();
        models->setFocus();
        // Down runs to the end of the list unless it meets the model, then Up searches back. With
        // five models, index 3 current and index 1 wanted, the keys go 3, 4, then 3, 2, 1. The
        // index bounds end both loops, and the findText check above has made sure that the model
        // is there.
        while (models->currentText() != model && models->currentIndex() < models->count() - 1)
            QTest::keyClick(models, Qt::Key_Down);
        while (models->currentText() != model && models->currentIndex() > 0)
            QTest::keyClick(models, Qt::Key_Up);
        ASSERT_EQ(models->currentText(), model);
        clickOk(d);
    });
}

void switchOpenProjectTo(const QString &model)
{
    QStringList asked;
    Answers::push(QStringLiteral("save as first?"), clickButton(QMessageBox::No, &asked));
    Answers::push(QStringLiteral("switch dialog"), switchModelTo(model));
    // The old manager is kept as a bare address for comparison and never dereferenced, as it may
    // be gone once the project is open again.
    const void *before = assembly()->control()->getAppManager();
    press(QStringLiteral("Switch device type"));
    ASSERT_TRUE(waitForAnswers());
    EXPECT_EQ(asked.size(), 1);
    // An open project alone would not do, since the old one is open too. A different manager and
    // the wanted type name together show that the switch has finished.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        MainProcessControl *control = assembly()->control();
        return control->isProjectOpen() && control->getAppManager() != before
               && control->getAppManager()->getDeviceTypeName() == model;
    }, 30000)) << model.toStdString();
}

QMap<QString, QByteArray> folderState(const QString &folder)
{
    QMap<QString, QByteArray> state;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        // The digest starts with the permissions, so a change of mode alone shows up. An entry
        // that cannot be opened as a file, such as a directory, is compared by its permissions
        // only.
        QByteArray digest = QByteArray::number(int(f.permissions()));
        if (f.open(QIODevice::ReadOnly))
            digest += QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex();
        state.insert(QDir(folder).relativeFilePath(path), digest);
    }
    return state;
}

std::string changedEntries(const QMap<QString, QByteArray> &now, const QMap<QString, QByteArray> &before)
{
    QStringList changed;
    // A key missing from `before` yields an empty value, which no digest equals, so added entries
    // are caught here as well. Removed ones need the second pass. With a and b now, and a
    // different a and c before, the result is "changed a, added b, removed c".
    for (auto it = now.cbegin(); it != now.cend(); ++it)
        if (before.value(it.key()) != it.value())
            changed << (before.contains(it.key()) ? QStringLiteral("changed ") : QStringLiteral("added ")) + it.key();
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        if (!now.contains(it.key()))
            changed << QStringLiteral("removed ") + it.key();
    return changed.join(QStringLiteral(", ")).toStdString();
}

} // namespace road
