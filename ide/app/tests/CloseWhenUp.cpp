// Loaded into Vantrel by the quit test (LD_PRELOAD): once the main event loop
// runs and the main window shows its project, brings the window into the state
// NOXA_CLOSE_STATE names ("open", "pages": every work page shown once,
// "modified": a new program added and not saved, "online": linked to the
// controller at 127.0.0.1 on port NOXA_SIM_MODBUS_PORT without a download,
// "downloading": the simulate action's download shows its progress,
// "simulating": the simulator runs the program), then closes the window as its
// title bar's close button does and answers No to the question whether to save.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QAbstractItemModel>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include <QTreeView>
#include <QWindow>

#include <cstdio>
#include <memory>

namespace {

void say(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

QMainWindow *mainWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        auto *window = qobject_cast<QMainWindow *>(w);
        if (window && window->isVisible() && window->findChild<QAction *>(QStringLiteral("action_save_project")))
            return window;
    }
    return nullptr;
}

QTreeView *projectTree(QMainWindow *w)
{
    for (QTreeView *tree : w->findChildren<QTreeView *>()) {
        if (tree->model() && tree->model()->rowCount() > 0
            && tree->model()->index(0, 0).data().toString().endsWith(QLatin1String(".vantrelprj")))
            return tree;
    }
    return nullptr;
}

bool showsProject(QMainWindow *w) { return projectTree(w) != nullptr; }

bool showsDownload()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && qstrcmp(w->metaObject()->className(), "ProgressFrame") == 0
            && w->windowTitle().startsWith(QLatin1String("Download")))
            return true;
    }
    return false;
}

// The name of the program the "modified" state adds.
const char addedProgram[] = "AddedProgram";

bool showsAddedProgram(QMainWindow *w)
{
    for (QTreeView *tree : w->findChildren<QTreeView *>()) {
        QAbstractItemModel *m = tree->model();
        if (m && m->rowCount() > 0
            && !m->match(m->index(0, 0), Qt::DisplayRole, QLatin1String(addedProgram), 1,
                         Qt::MatchExactly | Qt::MatchRecursive)
                    .isEmpty())
            return true;
    }
    return false;
}

// What the road's dialogs are filled with before they are confirmed.
void fillIn(QDialog *dialog)
{
    const char *kind = dialog->metaObject()->className();
    if (qstrcmp(kind, "NewPouDialog") == 0) {
        if (auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("lineEdit")))
            name->setText(QLatin1String(addedProgram));
    } else if (qstrcmp(kind, "ModbusSettingDialog") == 0) {
        if (auto *address = dialog->findChild<QComboBox *>(QStringLiteral("comboBox")))
            address->setEditText(QStringLiteral("127.0.0.1"));
        if (auto *port = dialog->findChild<QSpinBox *>(QStringLiteral("IpPortSpinBox")))
            port->setValue(qEnvironmentVariableIntValue("NOXA_SIM_MODBUS_PORT"));
    }
}

bool showsRunning(QMainWindow *w)
{
    for (QLabel *label : w->findChildren<QLabel *>()) {
        if (label->text() == QLatin1String("run"))
            return true;
    }
    return false;
}

// Every message box that opens from now on is answered No (OK where it has no No).
void answerBoxes()
{
    auto *timer = new QTimer(QCoreApplication::instance());
    QObject::connect(timer, &QTimer::timeout, [] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(w);
            if (!box || !box->isVisible())
                continue;
            QAbstractButton *b = box->button(QMessageBox::No);
            if (!b)
                b = box->button(QMessageBox::Ok);
            if (!b)
                continue;
            say(QStringLiteral("answered: ") + box->text().simplified() + QStringLiteral(" / ") + b->text().remove(QLatin1Char('&')));
            b->click();
            return;
        }
        // The other questions of the road (the download options, the new
        // program's name, the link's settings) are filled in and confirmed.
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (dialog && !qobject_cast<QMessageBox *>(dialog) && dialog->isVisible()) {
            fillIn(dialog);
            say(QStringLiteral("accepted: ") + dialog->windowTitle());
            dialog->accept();
        }
    });
    timer->start(50);
}

// One step towards the state on each call; true once the state is there.
bool bringInto(const QString &state, QMainWindow *w, int *step)
{
    if (*step == 0) {
        answerBoxes();
        *step = 1;
    }
    if (state == QLatin1String("pages")) {
        if (*step == 1) {
            auto *tabs = w->findChild<QTabWidget *>();
            for (int i = 0; tabs && i < tabs->count(); ++i)
                tabs->setCurrentIndex(i);
            *step = 2;
            return false;
        }
        return true;
    }
    if (state == QLatin1String("modified")) {
        if (*step == 1) {
            // The project's root chosen in its tree, then the Project menu's entry.
            QTreeView *tree = projectTree(w);
            auto *menu = w->findChild<QMenu *>(QStringLiteral("menuProject"));
            QAction *add = w->findChild<QAction *>(QStringLiteral("actionNew_program"));
            if (!tree || !menu || !add)
                return false;
            tree->setCurrentIndex(tree->model()->index(0, 0));
            emit menu->aboutToShow();
            if (!add->isEnabled())
                return false;
            // Its dialog is named and confirmed from within.
            *step = 2;
            add->trigger();
            return false;
        }
        if (!showsAddedProgram(w))
            return false;
        say(QStringLiteral("modified"));
        return true;
    }
    if (state == QLatin1String("online")) {
        QAction *link = w->findChild<QAction *>(QStringLiteral("action_modbus_connect"));
        auto *button = w->findChild<QPushButton *>(QStringLiteral("connectionButton"));
        if (!link || !button)
            return false;
        if (*step == 1) {
            // The link's settings are the connection button's dialog.
            *step = 2;
            button->click();
            return false;
        }
        if (*step == 2) {
            // Not from within the settings dialog's own loop: the dialog
            // applies its settings once its exec has returned, and a link
            // opened before that would use the settings from before.
            if (QApplication::activeModalWidget() || QThread::currentThread()->loopLevel() > 1)
                return false;
            *step = 3;
            say(QStringLiteral("connect"));
            link->trigger();
            return false;
        }
        if (!link->isChecked())
            return false;
        say(QStringLiteral("online"));
        return true;
    }
    const bool downloading = state == QLatin1String("downloading");
    if (state == QLatin1String("simulating") || downloading) {
        if (*step == 1) {
            QAction *simulate = w->findChild<QAction *>(QStringLiteral("action_simulation"));
            if (!simulate || !simulate->isEnabled())
                return false;
            say(QStringLiteral("simulate"));
            *step = 2;
            simulate->trigger();
            return false;
        }
        if (downloading) {
            if (!showsDownload())
                return false;
            say(QStringLiteral("downloading"));
        } else {
            if (!showsRunning(w))
                return false;
            say(QStringLiteral("running"));
        }
    }
    return true;
}

void closeWhenUp()
{
    const QString state = qEnvironmentVariable("NOXA_CLOSE_STATE", QStringLiteral("open"));
    auto *timer = new QTimer(QCoreApplication::instance());
    auto step = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, state, step] {
        // The splash screen's event processing is no loop; exec's is.
        if (QThread::currentThread()->loopLevel() == 0)
            return;
        QMainWindow *w = mainWindow();
        if (!w || !showsProject(w))
            return;
        if (!bringInto(state, w, step.get()))
            return;
        timer->stop();
        say(QStringLiteral("closing"));
        // As the title bar's button: the window system asks the window to close.
        const bool closed = w->windowHandle()->close();
        say(closed ? QStringLiteral("closed") : QStringLiteral("still open"));
    });
    timer->start(100);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(closeWhenUp)
