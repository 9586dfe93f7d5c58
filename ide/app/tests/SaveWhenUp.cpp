// Loaded into Vantrel by the save test (LD_PRELOAD): once the main event loop
// runs and a main window is shown, saves the open project through the File
// menu's save action, as a user would, then quits the application.
#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QThread>
#include <QTimer>

#include <cstdio>

namespace {
void saveWhenUp()
{
    auto *timer = new QTimer(QCoreApplication::instance());
    QObject::connect(timer, &QTimer::timeout, [timer] {
        if (QThread::currentThread()->loopLevel() == 0)
            return;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (!qobject_cast<QMainWindow *>(w) || !w->isVisible())
                continue;
            QAction *save = w->findChild<QAction *>(QStringLiteral("action_save_project"));
            if (!save)
                continue;
            timer->stop();
            save->trigger();
            std::printf("saved\n");
            std::fflush(stdout);
            QCoreApplication::quit();
            return;
        }
    });
    timer->start(100);
}
} // namespace

Q_COREAPP_STARTUP_FUNCTION(saveWhenUp)
