// The real program saves the same project in two processes whose hashes are
// seeded apart: every file it writes holds the same bytes.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A watch list with groups and variables beside the example.
const char watchList[] = "<Watch>\n <pouItem name=\"Counter\">\n  <varItem name=\"n\">\n   <varIndex>-1</varIndex>\n"
                         "   <varName>PLC_PRG.n</varName>\n   <varCanWrite>true</varCanWrite>\n  </varItem>\n"
                         " </pouItem>\n</Watch>\n";

// Saves a copy of the example in a process with that hash seed; the folder's files by name.
QMap<QString, QByteArray> savedIn(const QString &folder, const QString &seed)
{
    QMap<QString, QByteArray> files;
    const QString source = QStringLiteral(NOXA_SOURCE_DIR "/platform/data/cfg/Templates/Blinker");
    QDir().mkpath(folder);
    for (const QString &name : QDir(source).entryList(QDir::Files))
        EXPECT_TRUE(QFile::copy(source + QLatin1Char('/') + name, folder + QLatin1Char('/') + name)) << name.toStdString();
    QFile watch(folder + QStringLiteral("/watch.xml"));
    EXPECT_TRUE(watch.open(QIODevice::WriteOnly));
    watch.write(watchList);
    watch.close();

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(NOXA_SAVE_WHEN_UP));
    const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
    env.insert(QStringLiteral("ASAN_OPTIONS"), asan + (asan.isEmpty() ? "" : ":") + "verify_asan_link_order=0");
    env.insert(QStringLiteral("HOME"), folder + QStringLiteral("/../home") + seed);
    env.insert(QStringLiteral("QT_HASH_SEED"), seed);
    QProcess vantrel;
    vantrel.setProcessEnvironment(env);
    vantrel.start(QStringLiteral(NOXA_DIST_DIR "/Vantrel"), {folder + QStringLiteral("/Blinker.vantrelprj")});
    EXPECT_TRUE(vantrel.waitForStarted()) << vantrel.errorString().toStdString();
    const bool ended = vantrel.waitForFinished(300000);
    if (!ended)
        vantrel.kill();
    const QString err = QString::fromLocal8Bit(vantrel.readAllStandardError());
    EXPECT_TRUE(ended) << err.toStdString();
    EXPECT_EQ(vantrel.exitCode(), 0) << err.toStdString();
    EXPECT_TRUE(vantrel.readAllStandardOutput().contains("saved\n")) << err.toStdString();

    // The time of the save is the one thing that may differ.
    static const QRegularExpression stamp(QStringLiteral("<editInfo>[^<]*</editInfo>"));
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QByteArray bytes = readAll(path);
        if (path.endsWith(QLatin1String(".vantrelprj")) || path.endsWith(QLatin1String("plc.xml")))
            bytes = QString::fromUtf8(bytes).replace(stamp, QStringLiteral("<editInfo/>")).toUtf8();
        files.insert(QDir(folder).relativeFilePath(path), bytes);
    }
    return files;
}

} // namespace

TEST(VantrelSave, TheSameProjectSavedInTwoProcessesGivesTheSameBytes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QMap<QString, QByteArray> first = savedIn(dir.filePath(QStringLiteral("one")), QStringLiteral("1"));
    const QMap<QString, QByteArray> second = savedIn(dir.filePath(QStringLiteral("two")), QStringLiteral("2"));
    for (const char *name : {"Blinker.vantrelprj", "plc.xml", "display.xml", "watch.xml", "build/config.bin",
                             "buildx86/modbusTcp.bin"})
        EXPECT_TRUE(first.contains(QLatin1String(name))) << name;
    EXPECT_EQ(first.keys(), second.keys());
    for (auto it = first.cbegin(); it != first.cend(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        EXPECT_EQ(it.value(), second.value(it.key()));
    }
    // A saved file is not the example as shipped unless the writer wrote it that way.
    EXPECT_TRUE(first.value(QStringLiteral("watch.xml")).contains("<varName>PLC_PRG.n</varName>"));
}
