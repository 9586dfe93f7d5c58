// Vantrel [project file]
#include "CfcBodyManagerFactory.h"
#include "CustomInputDialog.h"
#include "EncryptedFile.h"
#include "LdManager.h"
#include "MainProcessControl.h"
#include "MainWindow.h"
#include "ModbusDeviceDefineManager.h"
#include "PublicResource.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QSplashScreen>

namespace {
QPixmap splashPicture()
{
    QPixmap picture(QStringLiteral(":/VantrelIcon/Norvalt.ico"));
    if (!picture.isNull())
        return picture;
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
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    QApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    QFont font(QStringLiteral("Arial"), 9);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vantrel"));
    QApplication::setFont(font);

    QSplashScreen splash(splashPicture());
    splash.show();
    app.processEvents();

    setPasswordPrompt([](bool *accepted) {
        return CustomInputDialog::getText(nullptr, QObject::tr("Decode"), QObject::tr("Password:"),
                                          QLineEdit::Password, QString(), accepted);
    });
    ModbusDeviceDefineManager::installFactory();
    PublicResource::getInstance();
    LdBodyManagerFactory ladderBodies;

    int code = 0;
    {
        MainWindow window;
        MainProcessControl *control = MainProcessControl::getInstance();
        control->init(&window);
        // CFC bodies open in the CFC editor; other bodies keep the factory installed before.
        CfcBodyManagerFactory cfcBodies(control->getPouInterfaceStore(), BodyManagerFactory::current());
        BodyManagerFactory::setCurrent(&cfcBodies);
        window.installFileMenu(control->getFileMenu());
        window.installSettingsMenu(control->getSettingsMenu());
        window.show();
        splash.finish(&window);

        if (argc > 1) {
            const QString path = QString::fromLocal8Bit(argv[1]);
            // The recent list must name the file, cleanly, from any working folder.
            if (!path.isEmpty())
                control->openProjectFile(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
        }
        code = app.exec();
        control->closeProject();
    }
    MainProcessControl::getInstance()->shutdown();
    PublicResource::getInstance()->shutdownThreads();
    return code;
}
