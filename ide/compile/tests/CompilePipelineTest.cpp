// The Blinker template built for real through the proxy and the worker on the
// compile thread: device build, download image and memory report, simulator
// build, a dropped second request, and a compiler error mapped to its POU.
#include <gtest/gtest.h>

#include "foundation/Checksum.h"
#include "foundation/CompileErrors.h"
#include "compile/OutputWidget.h"
#include "compile/ProgramCompiler.h"
#include "compile/ProgramCompilerWorker.h"
#include "foundation/PublicResource.h"
#include "core/tests/ScriptedPrompts.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

namespace {

// Runs real builds of a template project copied into a fresh temporary folder and judges them by
// the log text, the files left in build or buildx86, and the global error map. The shared resource
// is made once for the suite, while the folder, log widget and compiler are new for each test. A
// start call returns while the build still runs, so a test must then wait in a QSignalSpy for
// compileComplete before it looks at any result. A file that cannot be opened reads as empty, so
// tests check for emptiness first.
QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class CompilePipeline : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        resource = new PublicResource(QStringLiteral(NOXA_DIST_DIR), &quiet);
    }
    static void TearDownTestSuite()
    {
        // The threads are shut down before the object is deleted, and the pointer is cleared so
        // that nothing can reach the deleted resource through it.
        resource->shutdownThreads(5000);
        delete resource;
        resource = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QFile::copy(QStringLiteral(NOXA_DIST_DIR "/cfg/Templates/Blinker/plc.xml"), dir.filePath("plc.xml"));
        // The compiler is given the address of output, so TearDown deletes it before the fixture's
        // own members are destroyed.
        compiler = new ProgramCompiler(dir.path(), QStringLiteral("NOXA-2DE-16124"), &output, nullptr, resource);
    }
    void TearDown() override { delete compiler; }

    // Runs one build and returns the first argument of compileComplete. The spy is made before the
    // start so that an early signal is not missed. If no signal comes within 180000 ms, the check
    // for an empty spy makes the result false instead of reading an entry that is not there.
    bool build(bool simulator)
    {
        QSignalSpy done(compiler, &ProgramCompiler::compileComplete);
        simulator ? compiler->startCompile() : compiler->startCompileArm();
        EXPECT_TRUE(compiler->isBusy());
        EXPECT_TRUE(done.wait(180000));
        EXPECT_FALSE(compiler->isBusy());
        return !done.isEmpty() && done.first().first().toBool();
    }

    // Static because the resource is made before any fixture object exists and is given this
    // object's address.
    static ScriptedPrompts quiet;
    static PublicResource *resource;
    QTemporaryDir dir;
    OutputWidget output;
    // Stays null when SetUp stops at its folder check; TearDown still runs then, and deleting null
    // does nothing.
    ProgramCompiler *compiler = nullptr;
};

ScriptedPrompts CompilePipeline::quiet;
PublicResource *CompilePipeline::resource = nullptr;

} // namespace

TEST_F(CompilePipeline, DeviceBuildGivesTheImageAndTheMemoryReport)
{
    ASSERT_TRUE(build(false)) << output.toPlainText().toStdString();
    const QString log = output.toPlainText();
    EXPECT_TRUE(log.contains(QStringLiteral(NOXA_DIST_DIR "/xml2bin/pouconv/pouconv try to start...")));
    EXPECT_TRUE(log.endsWith(QStringLiteral("Successed to compile program."))) << log.toStdString();
    // The word stands in the header line of the size tool, which the output reader has to drop.
    EXPECT_FALSE(log.contains(QStringLiteral("filename")));
    const QByteArray plc = readBytes(dir.filePath("build/plc.bin"));
    ASSERT_FALSE(plc.isEmpty());
    EXPECT_TRUE(QFile::exists(dir.filePath("build/plc.elf")));
    EXPECT_GT(compiler->worker()->dataSize() + compiler->worker()->bssSize(), 0);

    // Must follow the build, since the image is put together from build/plc.bin.
    ASSERT_TRUE(ProgramCompiler::assembleDownloadImage(dir.path(), true));
    const QByteArray image = readBytes(dir.filePath("build/prog.bin"));
    // The table takes 7 + 5 * 12 = 67 bytes; plc.bin is the only part with content here, so
    // nothing else adds to the size.
    EXPECT_EQ(image.size(), 67 + plc.size());
    // The first entry starts at byte 7: its tag is at 8 and its checksum at 9, low byte first.
    EXPECT_EQ(image.at(8), 'a');
    EXPECT_EQ(qFromLittleEndian<quint16>(image.constData() + 9), crc16Xmodem(plc.constData(), quint32(plc.size())));

    compiler->showPlcMemory();
    // The report is not expected to be in the log when showPlcMemory returns, so the event loop
    // runs until it shows up or 10 seconds pass.
    EXPECT_TRUE(QTest::qWaitFor(
        [this] { return output.toPlainText().contains(QStringLiteral("Total code size:7F000H(512KB)")); }, 10000))
        << output.toPlainText().toStdString();
}

TEST_F(CompilePipeline, SimulatorBuildAndASecondRequestWhileBusy)
{
    QSignalSpy done(compiler, &ProgramCompiler::compileComplete);
    compiler->startCompile();
    compiler->startCompileArm(); // dropped: a build runs
    ASSERT_TRUE(done.wait(180000));
    EXPECT_TRUE(done.first().first().toBool()) << output.toPlainText().toStdString();
    // Had the second request been queued rather than dropped, its build would start now and could
    // signal; the missing plc.elf below confirms that no device build ran.
    EXPECT_FALSE(done.wait(1500));
    EXPECT_TRUE(QFile::exists(dir.filePath("buildx86/plc.dll")));
    EXPECT_FALSE(QFile::exists(dir.filePath("build/plc.elf")));
}

TEST_F(CompilePipeline, CompilerErrorIsMappedToItsPou)
{
    QDomDocument doc;
    doc.setContent(readBytes(dir.filePath("plc.xml")));
    QDomElement main = doc.elementsByTagName("pou").at(0).toElement();
    ASSERT_EQ(main.attribute("name"), QStringLiteral("main"));
    QDomDocument part;
    // With x declared as INT, the assignment below fails for its type and not for an unknown name.
    part.setContent(QStringLiteral("<variable name=\"x\"><type><INT/></type></variable>"));
    // A node belongs to the document that parsed it, so it has to be imported into doc before it
    // can be appended there.
    main.firstChildElement("interface").firstChildElement("localVars").appendChild(doc.importNode(part.documentElement(), true));
    QDomElement body = main.firstChildElement("body");
    // The template's own body goes first, so that the ST text becomes the only body of main.
    body.removeChild(body.firstChildElement());
    part.setContent(QStringLiteral("<ST><xhtml:p xmlns:xhtml=\"http://www.w3.org/1999/xhtml\">x := 'oops';</xhtml:p></ST>"));
    body.appendChild(doc.importNode(part.documentElement(), true));
    QFile f(dir.filePath("plc.xml"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(doc.toByteArray());
    f.close();

    // The map is global and may still hold errors from an earlier build, which could satisfy the
    // search below.
    clearCompileErrorMap();
    EXPECT_FALSE(build(true));
    EXPECT_TRUE(output.toPlainText().endsWith(QStringLiteral("Failed to compile program!")));
    bool mapped = false;
    const QMap<QString, QString> errors = compileErrorMap.snapshot();
    // The comparison stops before the line number, which depends on the plc.st generated from the
    // template.
    for (auto it = errors.begin(); it != errors.end(); ++it)
        mapped |= it.value().startsWith(QStringLiteral("error: pou[main]  (\"x := 'oops';\" at st:"));
    EXPECT_TRUE(mapped) << output.toPlainText().toStdString();
}
