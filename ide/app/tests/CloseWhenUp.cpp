// Loaded into Vantrel by the quit test (LD_PRELOAD): once the main event loop
// runs and the main window shows its project, brings the window into the state
// NOXA_CLOSE_STATE names ("open", "pages": every work page shown once,
// "downloading": the simulate action's download shows its progress,
// "simulating": the simulator runs the program), then closes the window as its
// title bar's close button does and answers No to the question whether to save.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QAbstractItemModel>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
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

bool showsProject(QMainWindow *w)
{
    for (QTreeView *tree : w->findChildren<QTreeView *>()) {
        if (tree->model() && tree->model()->rowCount() > 0
            && tree->model()->index(0, 0).data().toString().endsWith(QLatin1String(".vantrelprj")))
            return true;
    }
    return false;
}

bool showsDownload()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && qstrcmp(w->metaObject()->className(), "ProgressFrame") == 0
            && w->windowTitle().startsWith(QLatin1String("Download")))
            return true;
    }
    return false;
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
        // The other questions of the road (the download options) are confirmed.
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (dialog && !qobject_cast<QMessageBox *>(dialog) && dialog->isVisible()) {
            say(QStringLiteral("accepted: ") + dialog->windowTitle());
            dialog->accept();
        }
    });
    timer->start(50);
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
        if (state == QLatin1String("pages") && *step == 0) {
            auto *tabs = w->findChild<QTabWidget *>();
            for (int i = 0; tabs && i < tabs->count(); ++i)
                tabs->setCurrentIndex(i);
            *step = 1;
            return;
        }
        const bool downloading = state == QLatin1String("downloading");
        if (state == QLatin1String("simulating") || downloading) {
            if (*step == 0) {
                answerBoxes();
                QAction *simulate = w->findChild<QAction *>(QStringLiteral("action_simulation"));
                if (!simulate || !simulate->isEnabled())
                    return;
                say(QStringLiteral("simulate"));
                *step = 1;
                simulate->trigger();
                return;
            }
            if (downloading) {
                if (!showsDownload())
                    return;
                say(QStringLiteral("downloading"));
            } else {
                if (!showsRunning(w))
                    return;
                say(QStringLiteral("running"));
            }
        } else {
            answerBoxes();
        }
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
