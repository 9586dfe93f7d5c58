// The memory report: download file, program, data and retain memory, used,
// free and total, as an HTML table for the build log. Sizes are 64-bit: the
// capacities of large models and the RW sum overflow 32 bits.
#include "ProgramCompilerWorker.h"

#include <QFile>
#include <QFileInfo>

// -1 means the file cannot be opened, which memoryColumns() tells apart from an empty file of size
// 0.
qint64 ProgramCompilerWorker::progBinSize(const QString &projectDir)
{
    QFile file(projectDir + QStringLiteral("/build/prog.bin"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    return file.size();
}

// Adds up the part files, each rounded up to a multiple of 4: a file of 5 bytes counts as (5 + 3)
// / 4 * 4 = 8. A file that cannot be opened adds nothing.
qint64 ProgramCompilerWorker::imageFileSizes(const QString &projectDir)
{
    qint64 sum = 0;
    for (const char *name : {"lcd.bin", "modbusRtu1.bin", "modbusRtu2.bin", "modbusTcp.bin", "plc.bin"}) {
        QFile file(projectDir + QStringLiteral("/build/") + QLatin1String(name));
        if (file.open(QIODevice::ReadOnly))
            sum += (file.size() + 3) / 4 * 4;
    }
    return sum;
}

// Turns a whole number with a unit into bytes: "512KB" gives 512 * 1024 = 524288. The unit is
// matched by case at the end of the text. No unit, or a number that is not whole such as "1.5M",
// gives 0.
qint64 ProgramCompilerWorker::parseMemorySize(const QString &text)
{
    static const QList<QPair<QString, qint64>> units = {
        {QStringLiteral("Byte"), 1},          {QStringLiteral("KB"), 1024},       {QStringLiteral("K"), 1024},
        {QStringLiteral("M"), 1048576},       {QStringLiteral("MB"), 1048576},    {QStringLiteral("G"), 1073741824},
        {QStringLiteral("GB"), 1073741824},   {QStringLiteral("T"), 0},           {QStringLiteral("TB"), 0}};
    // The order of the units does not matter, as no text ends with two of them: "KB" does not end
    // with "K".
    for (const auto &unit : units) {
        if (!text.endsWith(unit.first))
            continue;
        QString number = text;
        number.remove(unit.first);
        bool ok = false;
        const qint64 n = number.trimmed().toLongLong(&ok);
        return ok ? n * unit.second : 0;
    }
    return 0;
}

// Divides by 1024 until the value is below it, so 1536 becomes "1.5KB". A negative size, as free
// memory can be, never enters the loop and stays in bytes: -2048 gives "-2048Byte".
QString ProgramCompilerWorker::formatSize(qint64 bytes)
{
    static const char *const units[] = {"Byte", "KB", "MB", "GB", "TB"};
    double v = double(bytes);
    int unit = 0;
    while (v >= 1024 && unit < 4) {
        v /= 1024;
        ++unit;
    }
    // Six significant digits round: 1048575 bytes are 1023.999KB and show as "1024KB".
    return QString::number(v, 'g', 6) + QLatin1String(units[unit]);
}

namespace {
// The sign is written by hand, since QString::number() shows a negative number in base 16 as its
// two's complement. So -256 gives "-100".
QString hexNumber(qint64 x) { return x < 0 ? QStringLiteral("-") + QString::number(-x, 16).toUpper() : QString::number(x, 16).toUpper(); }

QString cell(const QString &tag, const QString &text)
{
    // The two-argument form of arg() fills both places in one pass, so a "%1" inside the text
    // would stay as it is.
    return QStringLiteral("<%1 style=\"border:none;\">&nbsp; %2 &nbsp;&nbsp;&nbsp;</%1>").arg(tag, text);
}
} // namespace

// The one source of figures for both the report and the overflow check, so the two cannot
// disagree. Returns an empty list when prog.bin cannot be opened, the part files add up to 0 or
// fewer than three memory texts are given.
QList<ProgramCompilerWorker::MemoryColumn> ProgramCompilerWorker::memoryColumns(const QString &projectDir,
                                                                           const QStringList &memoryTexts) const
{
    const qint64 image = progBinSize(projectDir);
    if (image < 0)
        return {};
    const qint64 parts = imageFileSizes(projectDir);
    if (parts == 0 || memoryTexts.size() < 3)
        return {};
    const qint64 program = parseMemorySize(memoryTexts.at(0));
    const qint64 data = parseMemorySize(memoryTexts.at(1));
    const qint64 retain = parseMemorySize(memoryTexts.at(2));
    // With a program memory of "1M" (1048576), File may use 2 * 1048576 - 4096 = 2093056 bytes and
    // RO+EXE 1044480, while their nominal sizes stay 2097152 and 1048576.
    return {
        {"File", image, 2 * program - 4096, 2 * program},
        {"RO+EXE(Read only and execute)", parts, program - 4096, program},
        {"RW(Read and Write)", qint64(m_modbusDataSize) + m_dataSize + m_bssSize, data, data},
        {"Retain", m_retainSize, retain - 4, retain},
    };
}

QStringList ProgramCompilerWorker::memoryOverflow(const QString &projectDir, const QStringList &memoryTexts,
                                                  const QString &model) const
{
    QStringList errors;
    for (const MemoryColumn &c : memoryColumns(projectDir, memoryTexts)) {
        // Filling an area exactly still fits. With a retain memory of "4K" the limit is 4096 - 4 =
        // 4092 bytes, so 4092 passes and 4093 gives an error.
        if (c.used <= c.total)
            continue;
        errors << QStringLiteral("error: memory %1: the program uses %2H(%3), the %4 has %5H(%6)")
                      .arg(QLatin1String(c.header), hexNumber(c.used), formatSize(c.used), model, hexNumber(c.total),
                           formatSize(c.total));
    }
    return errors;
}

QString ProgramCompilerWorker::memoryReport(const QString &projectDir, const QStringList &memoryTexts) const
{
    using Column = MemoryColumn;
    const QList<Column> columns = memoryColumns(projectDir, memoryTexts);
    if (columns.isEmpty())
        return QString();
    QString html = QStringLiteral("<table style=\"border-collapse:collapse;width:100%;border:none;\"><tr>");
    for (const Column &c : columns)
        html += cell(QStringLiteral("th"), QLatin1String(c.header));
    html += QStringLiteral("</tr>");
    // Adds one table row with a cell per column; value gives the hexadecimal figure and shown the
    // readable size in brackets, which may differ.
    const auto row = [&](const QString &label, auto value, auto shown) {
        html += QStringLiteral("<tr>");
        for (const Column &c : columns)
            html += cell(QStringLiteral("td"),
                         label + hexNumber(value(c)) + QStringLiteral("H(") + formatSize(shown(c)) + QStringLiteral(")"));
        html += QStringLiteral("</tr>");
    };
    row(QStringLiteral("Used code size:"), [](const Column &c) { return c.used; }, [](const Column &c) { return c.used; });
    // Goes negative when an area is overfull, and is then shown with a minus sign.
    row(QStringLiteral("Free code size:"), [](const Column &c) { return c.total - c.used; },
        [](const Column &c) { return c.total - c.used; });
    // The hexadecimal figure is the usable limit, the one in brackets the nominal size: RO+EXE of
    // a "1M" model reads FF000H(1MB).
    row(QStringLiteral("Total code size:"), [](const Column &c) { return c.total; },
        [](const Column &c) { return c.capacity; });
    return html + QStringLiteral("</table>");
}
