// What the build's tools print: the memory sizes, the size tool's header, and
// the IEC compiler's errors mapped back to the POU, variable or element.
#include "ProgramCompilerWorker.h"

#include "foundation/CompileErrors.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>

// Cuts the output into lines whatever way the reads split it: "ab" followed by "c\nd" shows "abc"
// and keeps "d". Decoding waits for the whole line, so a multi-byte character split between two
// reads stays intact.
void ProgramCompilerWorker::handleOutputText(const QByteArray &chunk)
{
    m_pending += chunk;
    QStringList shown;
    int start = 0;
    for (int end = m_pending.indexOf('\n'); end >= 0; end = m_pending.indexOf('\n', start)) {
        QByteArray line = m_pending.mid(start, end - start);
        if (line.endsWith('\r'))
            line.chop(1);
        handleLine(QString::fromLocal8Bit(line), shown);
        start = end + 1;
    }
    // An unfinished last line waits for the next chunk or the end of the step.
    m_pending.remove(0, start);
    if (!shown.isEmpty())
        emit outputLines(shown);
}

void ProgramCompilerWorker::flushOutput()
{
    if (m_pending.isEmpty())
        return;
    QByteArray line = m_pending;
    // Emptied here so that the text is not put in front of the output of a later step.
    m_pending.clear();
    if (line.endsWith('\r'))
        line.chop(1);
    QStringList shown;
    handleLine(QString::fromLocal8Bit(line), shown);
    if (!shown.isEmpty())
        emit outputLines(shown);
}

// Sorts a line by the first test that matches. Size and retain lines are used up for their numbers
// and not shown, a line with "filename" is dropped, and a compiler message is replaced by its
// mapped form.
void ProgramCompilerWorker::handleLine(const QString &line, QStringList &shown)
{
    if (line.contains(QLatin1String("/plc.elf"))) {
        parseSizeLine(line);
        return;
    }
    if (line.contains(QLatin1String("retain_mem_size:"))) {
        parseRetainSize(line);
        return;
    }
    if (line.contains(QLatin1String("filename")))
        return;
    if (line.contains(QLatin1String("plc.st"))
        && (line.contains(QLatin1String("error:")) || line.contains(QLatin1String("warning:")))) {
        // An empty result means the place could not be found; the line then falls through and is
        // shown as the tool wrote it.
        const QString message = mapErrorToSource(line);
        if (!message.isEmpty()) {
            // Stored before the line is shown, so a click on the line finds it.
            const QString location = parseCompileErrorLine(line);
            if (!location.isEmpty())
                compileErrorMap.insert(location, message);
            shown << namedMessage(line, message);
            return;
        }
    }
    shown << line;
}

// For "plc.st:12: error: bad type" the captured text is "bad type", which is put behind the
// message. The part between the colons may also be a range such as 12-4..12-9. Without any text
// the message stands alone.
QString ProgramCompilerWorker::namedMessage(const QString &line, const QString &message)
{
    // What the compiler said, behind the place it names.
    static const QRegularExpression said(QStringLiteral("plc\\.st:[^:]*: (?:error|warning): (.*)$"));
    const QString text = said.match(line).captured(1).trimmed();
    return text.isEmpty() ? message : message + QStringLiteral(": ") + text;
}

namespace {
// Removes the padding around and inside the number; text that is not a number, or a negative one,
// counts as 0.
qint64 readNumber(QString text)
{
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok && value >= 0 ? value : 0;
}
} // namespace

// Expects a tab-separated row with data in the second field and bss in the third:
// "1200\t80\t512\t1792" sets 80 and 512. A row with fewer than four fields leaves the earlier
// values in place.
void ProgramCompilerWorker::parseSizeLine(const QString &line)
{
    const QStringList fields = line.split(QLatin1Char('\t'));
    if (fields.size() <= 3)
        return;
    m_dataSize = readNumber(fields.at(1));
    m_bssSize = readNumber(fields.at(2));
}

// Takes what follows the first colon, up to a second one if there is any: "retain_mem_size: 128"
// gives 128.
void ProgramCompilerWorker::parseRetainSize(const QString &line)
{
    const QStringList fields = line.split(QLatin1Char(':'));
    if (fields.size() > 1)
        m_retainSize = readNumber(fields.at(1));
}

// Reads plc.st once and reuses the result while path, size and modification time stay the same, so
// many errors in one file cost one read. The pointer refers to a member: it holds until the file
// is read again or the next step resets the index. Null when the file cannot be opened.
const ProgramCompilerWorker::StIndex *ProgramCompilerWorker::stIndex(const QString &path)
{
    const QFileInfo info(path);
    const qint64 modified = info.lastModified().toMSecsSinceEpoch();
    if (m_stIndex.path == path && m_stIndex.size == info.size() && m_stIndex.modified == modified)
        return &m_stIndex;
    // Path and size are filled in only at the end, so after a failed open the next call tries
    // again.
    m_stIndex = StIndex();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return nullptr;
    static const QStringList sections = {QStringLiteral("VAR_IN_OUT"), QStringLiteral("VAR"),
                                         QStringLiteral("VAR_OUTPUT"), QStringLiteral("VAR_INPUT"),
                                         QStringLiteral("VAR_GLOBAL")};
    // The END_ words count as headers too: lines after END_PROGRAM then belong to that line and
    // not to the program before it.
    static const QStringList headerWords = {
        QStringLiteral("PROGRAM"),     QStringLiteral("FUNCTION_BLOCK"),     QStringLiteral("CONFIGURATION"),
        QStringLiteral("END_PROGRAM"), QStringLiteral("END_FUNCTION_BLOCK"), QStringLiteral("END_CONFIGURATION")};
    // The line a ladder body's text puts before each network: "(*LD network[3]*)".
    static const QRegularExpression networkMark(QStringLiteral("^\\(\\*LD network\\[(\\d+)]\\*\\)$"));
    QTextStream in(&file);
    bool inSection = false;
    int header = -1;
    int network = 0;
    QString line;
    while (in.readLineInto(&line)) {
        const QString trimmed = line.trimmed();
        QString squeezed;
        for (const QChar c : line)
            if (!c.isSpace())
                squeezed += c;
        // The whole line without its spaces has to equal the keyword, so a variable whose name
        // merely contains VAR opens no section.
        if (sections.contains(squeezed))
            inSection = true;
        else if (squeezed == QLatin1String("END_VAR"))
            inSection = false;
        // A header is a line whose first word names a program, block or the configuration,
        // not any line that holds such a word (a variable PROGRAM_STEP is none).
        int wordEnd = 0;
        while (wordEnd < trimmed.size() && !trimmed.at(wordEnd).isSpace())
            ++wordEnd;
        if (headerWords.contains(trimmed.left(wordEnd))) {
            m_stIndex.headers.append(trimmed);
            header = m_stIndex.headers.size() - 1;
            // Network numbers start anew in each block, so the last one of the block before must
            // not carry over.
            network = 0;
        } else if (!inSection) {
            const QRegularExpressionMatch mark = networkMark.match(trimmed);
            if (mark.hasMatch())
                network = mark.captured(1).toInt();
        }
        // Every line is stored, blank ones too, so that line n of the file stays at index n - 1.
        m_stIndex.lines.append({trimmed, header, inSection, network});
    }
    m_stIndex.path = path;
    m_stIndex.size = info.size();
    m_stIndex.modified = modified;
    return &m_stIndex;
}

// Finds the line of plc.st that a message names and describes it by its block and by its variable,
// element or network. Everything before "plc.st" is taken as the folder, so the path has to stand
// at the start of the message.
QString ProgramCompilerWorker::mapErrorToSource(const QString &line)
{
    const int at = line.indexOf(QLatin1String("plc.st"));
    if (at < 0)
        return QString();
    const QString folder = line.left(at);
    const QString rest = line.mid(at);
    // Two forms are known, a plain line "plc.st:12: error:" and a range "plc.st:12-4..12-9:
    // error:". Both capture the first line number and then the kind, so the code below need not
    // tell them apart.
    static const QRegularExpression lineForm(QStringLiteral("plc\\.st:\\s*(\\d+)\\s*: (error|warning):"));
    static const QRegularExpression rangeForm(
        QStringLiteral("plc\\.st:\\s*(\\d+)-\\d+\\.\\.\\d+-\\d+\\s*: (error|warning):"));
    QRegularExpressionMatch match = lineForm.match(rest);
    if (!match.hasMatch())
        match = rangeForm.match(rest);
    if (!match.hasMatch())
        return QString();
    const QString kind = match.captured(2);
    const int number = match.captured(1).toInt();
    // Also catches a number too large for an int, which toInt() turns into 0.
    if (number <= 0)
        return QString();
    const StIndex *index = stIndex(folder + QStringLiteral("plc.st"));
    if (!index || number > index->lines.size())
        return QString();
    const StLine &errorLine = index->lines.at(number - 1);
    if (errorLine.text.isEmpty() || errorLine.header < 0)
        return QString();
    const QStringList header = index->headers.at(errorLine.header).split(QLatin1Char(' '));
    // A usable header is a keyword and one name, as in "PROGRAM main". An END_ line has a single
    // word, so text between two blocks is not mapped.
    if (header.size() != 2)
        return QString();
    QString prefix = kind
                     + (header.at(0) == QLatin1String("PROGRAM") || header.at(0) == QLatin1String("FUNCTION_BLOCK")
                            ? QStringLiteral(": pou[") + header.at(1) + QStringLiteral("] ")
                            : QStringLiteral(": global[] "));
    QString middle;
    if (errorLine.inSection) {
        // The first word of a declaration is its name: "speed : INT;" gives var[speed].
        middle = QStringLiteral("var[") + errorLine.text.section(QLatin1Char(' '), 0, 0) + QStringLiteral("]");
    } else {
        static const QRegularExpression marker(QStringLiteral("\\(\\*FBD id\\[(\\d+)]\\*\\)"));
        const QRegularExpressionMatch id = marker.match(errorLine.text);
        // An element id on the line itself is the closer place and wins over the network number.
        // With neither, the block and the quoted line have to do.
        if (id.hasMatch())
            prefix += QStringLiteral("Id[") + id.captured(1) + QStringLiteral("]");
        else if (errorLine.network > 0)
            prefix += QStringLiteral("network[") + QString::number(errorLine.network) + QStringLiteral("]");
    }
    // A complete result reads: error: pou[main] var[speed] ("speed : INT;" at st:12).
    return prefix + middle + QStringLiteral(" (\"") + errorLine.text + QStringLiteral("\" at st:") + QString::number(number)
           + QStringLiteral(")");
}
