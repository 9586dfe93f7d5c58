// Loaded into Vantrel by the start test (LD_PRELOAD): once the main event loop
// runs and a main window is shown, prints the window's title and the first
// rows of its trees, then quits the application as closing its window would.
#include <QApplication>
#include <QAbstractItemModel>
#include <QMainWindow>
#include <QThread>
#include <QTimer>
#include <QTreeView>

#include <cstdio>

namespace {
void quitWhenUp()
{
    auto *timer = new QTimer(QCoreApplication::instance());
    QObject::connect(timer, &QTimer::timeout, [timer] {
        // The splash screen's event processing is no loop; exec's is.
        if (QThread::currentThread()->loopLevel() == 0)
            return;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (qobject_cast<QMainWindow *>(w) && w->isVisible()) {
                std::printf("window: %s\n", qPrintable(w->windowTitle()));
                for (QTreeView *tree : w->findChildren<QTreeView *>()) {
                    if (tree->model() && tree->model()->rowCount() > 0)
                        std::printf("tree: %s\n", qPrintable(tree->model()->index(0, 0).data().toString()));
                }
                std::fflush(stdout);
                timer->stop();
                QCoreApplication::quit();
                return;
            }
        }
    });
    timer->start(100);
}
} // namespace

Q_COREAPP_STARTUP_FUNCTION(quitWhenUp)
