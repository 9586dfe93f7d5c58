// Fuzz target of the build output reader: the bytes split at the first NUL
// into a plc.st and the tool output that names it, read in two chunks.
#include "foundation/CompileErrors.h"
#include "compile/ProgramCompilerWorker.h"
#include "foundation/fuzz/FuzzApplication.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

int buildOutputFuzz(const uint8_t *data, size_t size)
{
    ensureFuzzApplication();
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    const int split = bytes.indexOf('\0');
    const QByteArray st = split < 0 ? bytes : bytes.left(split);
    QByteArray output = split < 0 ? bytes : bytes.mid(split + 1);
    // One folder for the whole run, removed when the process ends.
    static const QTemporaryDir dir;
    const QString folder = dir.path();
    QFile file(folder + QStringLiteral("/plc.st"));
    if (file.open(QIODevice::WriteOnly))
        file.write(st);
    file.close();
    output.replace("@", (folder + QStringLiteral("/plc.st")).toUtf8());
    ProgramCompilerWorker worker(QString(), {});
    worker.handleOutputText(output.left(output.size() / 2));
    worker.handleOutputText(output.mid(output.size() / 2));
    worker.flushOutput();
    worker.parseSizeLine(QString::fromUtf8(output));
    worker.parseRetainSize(QString::fromUtf8(output));
    clearCompileErrorMap();
    return 0;
}
