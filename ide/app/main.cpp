// Vantrel [project file]
#include "ApplicationAssembly.h"
#include "shell/MainWindow.h"

#include <QApplication>
#include <QPainter>
#include <QSplashScreen>

namespace {
QPixmap splashPicture()
{
    QPixmap picture(QStringLiteral(":/VantrelIcon/Norvalt.ico"));
    if (!picture.isNull())
        return picture;
    // Reached when the icon gives a null pixmap: a drawn banner takes its place.
    picture = QPixmap(360, 200);
    picture.fill(QColor(32, 64, 112));
    QPainter painter(&picture);
    painter.setPen(Qt::white);
    painter.setFont(QFont(QStringLiteral("Arial"), 18, QFont::Bold));
    painter.drawText(picture.rect(), Qt::AlignCenter, QStringLiteral("NorvaltPLC Studio"));
    return picture;
}
} // namespace

int main(int argc, char *argv[])
{
    // Declared first, so destroyed last: pixmaps and widgets need a living QApplication.
    const std::unique_ptr<QApplication> app = ApplicationAssembly::makeApplication(argc, argv);

    QSplashScreen splash(splashPicture());
    splash.show();
    // exec() has not started yet, so pending events are handled here to let the splash paint
    // before the assembly is built.
    app->processEvents();

    int code = 0;
    {
        // The inner scope destroys the assembly once exec() returns, before the splash and the
        // application.
        ApplicationAssembly assembly;
        assembly.window()->show();
        splash.finish(assembly.window());
        if (argc > 1)
            assembly.openFromCommandLine(QString::fromLocal8Bit(argv[1]));
        code = app->exec();
    }
    return code;
}
