// The real program started on the example project and closed: it opens the
// project, ends with 0 and, under the sanitizers, frees what it made.
#include "testport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QDeadlineTimer>
#include <QFile>
#include <QHostAddress>
#include <QMap>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>


TEST(VantrelStart, OpensTheExampleAndEndsCleanly)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString source = QStringLiteral(NOXA_SOURCE_DIR "/platform/data/cfg/Templates/Blinker");
    for (const QString &name : QDir(source).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(source + QLatin1Char('/') + name, dir.filePath(name))) << name.toStdString();

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(NOXA_QUIT_WHEN_UP));
    // The preloaded helper comes before the sanitizer runtime; that is fine here.
    const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
    env.insert(QStringLiteral("ASAN_OPTIONS"), asan + (asan.isEmpty() ? "" : ":") + "verify_asan_link_order=0");
    env.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("home")));
    QProcess vantrel;
    vantrel.setProcessEnvironment(env);
    vantrel.start(QStringLiteral(NOXA_DIST_DIR "/Vantrel"), {dir.filePath(QStringLiteral("Blinker.vantrelprj"))});
    ASSERT_TRUE(vantrel.waitForStarted()) << vantrel.errorString().toStdString();
    const bool ended = vantrel.waitForFinished(300000);
    if (!ended)
        vantrel.kill();
    const QString out = QString::fromLocal8Bit(vantrel.readAllStandardOutput());
    const QString err = QString::fromLocal8Bit(vantrel.readAllStandardError());
    ASSERT_TRUE(ended) << err.toStdString();
    EXPECT_EQ(vantrel.exitStatus(), QProcess::NormalExit) << err.toStdString();
    EXPECT_EQ(vantrel.exitCode(), 0) << err.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("window: NorvaltPLC Studio\n"))) << out.toStdString() << err.toStdString();
    // The project tree shows the opened file, the configuration tree its model's nodes.
    EXPECT_TRUE(out.contains(QStringLiteral("tree: Blinker.vantrelprj\n"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("tree: Configuration\n"))) << out.toStdString();
    EXPECT_FALSE(err.contains(QStringLiteral("Sanitizer"))) << err.toStdString();
}

// Closed with its title bar's button and No to saving, in each state a user
// leaves it in, the program ends, with 0 and nothing left running.
TEST(VantrelQuit, EndsWhenClosedWithoutSavingInEveryState)
{
    const struct
    {
        const char *state;
        const char *reached; // the helper's line once the state is there
    } cases[] = {
        {"open", "closing"},
        {"pages", "closing"},
        {"modified", "modified"},
        {"online", "online"},
        {"downloading", "downloading"},
        {"simulating", "running"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.state);
        // A port of its own each time, claimed among the test programs running beside this one: a simulator
        // left by a failed case, or another program's, must not answer this one.
        const int port = freePort();
        ASSERT_NE(port, 0);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString source = QStringLiteral(NOXA_SOURCE_DIR "/platform/data/cfg/Templates/Blinker");
        for (const QString &name : QDir(source).entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(source + QLatin1Char('/') + name, dir.filePath(name))) << name.toStdString();
        const auto contents = [&] {
            QMap<QString, QByteArray> files;
            for (const QString &name : QDir(dir.path()).entryList(QDir::Files)) {
                QFile f(dir.filePath(name));
                files.insert(name, f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray());
            }
            return files;
        };
        const QMap<QString, QByteArray> before = contents();
        const bool online = QLatin1String(c.state) == QLatin1String("online");
        // Online is linked to a controller of its own: the simulator host with no program.
        QTemporaryDir controllerData;
        QProcess controller;
        if (online) {
            QProcessEnvironment hostEnv = QProcessEnvironment::systemEnvironment();
            hostEnv.insert(QStringLiteral("NOXA_SIM_MODBUS_PORT"), QString::number(port));
            controller.setProcessEnvironment(hostEnv);
            controller.setProcessChannelMode(QProcess::MergedChannels);
            controller.start(QStringLiteral(NOXA_DIST_DIR "/simulation/Kordaview"),
                             {QStringLiteral("noxa1"), QStringLiteral(NOXA_DIST_DIR "/simulation/noxa1/Kordasim.dll"),
                              controllerData.path(), QStringLiteral("--headless")});
            ASSERT_TRUE(controller.waitForStarted(30000)) << controller.errorString().toStdString();
            // It listens once its firmware runs.
            QDeadlineTimer deadline(60000);
            bool listening = false;
            while (!listening && !deadline.hasExpired() && controller.state() == QProcess::Running) {
                QTcpSocket probe;
                probe.connectToHost(QHostAddress::LocalHost, quint16(port));
                listening = probe.waitForConnected(200);
            }
            ASSERT_TRUE(listening) << controller.readAll().toStdString();
        }

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(NOXA_CLOSE_WHEN_UP));
        const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
        env.insert(QStringLiteral("ASAN_OPTIONS"), asan + (asan.isEmpty() ? "" : ":") + "verify_asan_link_order=0");
        env.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("home")));
        env.insert(QStringLiteral("NOXA_CLOSE_STATE"), QString::fromLatin1(c.state));
        env.insert(QStringLiteral("NOXA_SIM_MODBUS_PORT"), QString::number(port));
        QProcess vantrel;
        vantrel.setProcessEnvironment(env);
        vantrel.start(QStringLiteral(NOXA_DIST_DIR "/Vantrel"), {dir.filePath(QStringLiteral("Blinker.vantrelprj"))});
        ASSERT_TRUE(vantrel.waitForStarted()) << vantrel.errorString().toStdString();
        const bool ended = vantrel.waitForFinished(120000);
        if (!ended) {
            vantrel.kill();
            vantrel.waitForFinished();
        }
        const QString out = QString::fromLocal8Bit(vantrel.readAllStandardOutput());
        const QString err = QString::fromLocal8Bit(vantrel.readAllStandardError());
        EXPECT_TRUE(out.contains(QLatin1String(c.reached) + QLatin1Char('\n'))) << out.toStdString() << err.toStdString();
        EXPECT_TRUE(out.contains(QStringLiteral("answered: Do you want to save and then exit? / No\n")))
            << out.toStdString();
        EXPECT_TRUE(ended) << out.toStdString() << err.toStdString();
        EXPECT_EQ(vantrel.exitStatus(), QProcess::NormalExit) << err.toStdString();
        EXPECT_EQ(vantrel.exitCode(), 0) << err.toStdString();
        EXPECT_FALSE(err.contains(QStringLiteral("Sanitizer"))) << err.toStdString();
        if (online) {
            controller.kill();
            controller.waitForFinished();
        }
        // No means nothing saved; only the simulate action saves before it builds.
        const QLatin1String state(c.state);
        if (state != QLatin1String("downloading") && state != QLatin1String("simulating")) {
            EXPECT_EQ(contents(), before);
        }
    }
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
