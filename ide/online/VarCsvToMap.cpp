/*
 * Turns the text of the variables file into lookup tables by display path, by debug index and by
 * block type. parseText empties all tables, then goes through the lines once: lines under the
 * first "//" heading name the program instances, lines under the second name variables and block
 * instances. The order matters, because displayPath replaces a program instance's name by its type
 * and so needs the program lines read before the variable lines. The running index is passed by
 * reference through parseVariableLine and has to advance on the same lines as in the generator.
 */
#include "VarCsvToMap.h"

#include "foundation/IecType.h"

#include <QFile>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QTextStream>

Q_LOGGING_CATEGORY(lcCompiledVars, "noxa.online.compiledvars", QtWarningMsg)

namespace {

const QString resourcePrefix = QStringLiteral("CONFIG0.RES0.");

// The names the debug-table generator numbers: the twenty IEC types and the SFC kinds.
bool debuggableForTabwright(const QString &type)
{
    static const QStringList sfc = {QStringLiteral("STEP"), QStringLiteral("TRANSITION"), QStringLiteral("ACTION")};
    // The SFC kinds are unknown to IecType but take a number all the same, so they have to pass
    // here.
    return IecType::stringToType(type) != IecType::UNKNOWN || sfc.contains(type);
}

bool isInteger(const QString &text)
{
    bool ok = false;
    text.toLongLong(&ok, 10);
    return ok;
}

int kindOf(const QString &vartype)
{
    static const QStringList kinds
        = {QStringLiteral("IN"), QStringLiteral("OUT"), QStringLiteral("VAR"), QStringLiteral("EXT"), QStringLiteral("MEM")};
    // indexOf gives -1 for an unknown word, so the result is 0 for "not a kind"; "EXT" at position
    // 3 gives 4. The list order therefore fixes the numbers in CompiledVarInfo::kind.
    return kinds.indexOf(vartype) + 1;
}

} // namespace

VarCsvToMap::VarCsvToMap(QObject *parent) : QObject(parent) { }

QStringList VarCsvToMap::instancePaths(const QString &upperTypeName) const
{
    QStringList paths;
    // A program instance's variables are named by the program: its path is the program's name.
    for (const auto &program : programOrder) {
        // Two instances of one program type share a path, so the type is listed once.
        if (program.second == upperTypeName && !paths.contains(program.second))
            paths.append(program.second);
    }
    for (const QString &path : fbInstances.value(upperTypeName)) {
        if (!paths.contains(path))
            paths.append(path);
    }
    return paths;
}

void VarCsvToMap::parseCsv(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        // Parsing empty text clears the tables, so nothing of an earlier build survives a failed
        // open.
        parseText(QString());
        return;
    }
    QTextStream stream(&file);
    parseText(stream.readAll());
}

void VarCsvToMap::parseText(const QString &text)
{
    programTypes.clear();
    programOrder.clear();
    varsByName.clear();
    varsByIndex.clear();
    fbInstances.clear();
    // Sections and numbering as the debug-table generator reads the file, so
    // that both give each variable the same index.
    int section = 0;
    int index = 0;
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty())
            continue;
        if (line.startsWith(QLatin1String("//"))) {
            ++section;
            // The third heading ends the reading; lines before the first heading fall in section 0
            // and are skipped.
            if (section > 2)
                break;
            continue;
        }
        if (section == 1) {
            parseProgramLine(line);
        } else if (section == 2) {
            // Both parsers get the line, but at most one takes it: the first rejects "FB", the
            // second demands it.
            parseVariableLine(line, index);
            parseFbInstanceLine(line);
        }
    }
    if (!lcCompiledVars().isDebugEnabled())
        return;
    for (auto it = varsByName.constBegin(); it != varsByName.constEnd(); ++it) {
        const int kind = it.value().kind;
        qCDebug(lcCompiledVars).noquote() << it.key() + QStringLiteral("===>") + QString::number(it.value().index)
                + QStringLiteral(" <==> ") + IecType::typeToString(it.value().type) + QStringLiteral(" <==> ")
                + (kind == 1 ? QStringLiteral("IN") : kind == 2 ? QStringLiteral("OUT") : QStringLiteral("VAR"));
    }
}

void VarCsvToMap::parseProgramLine(const QString &line)
{
    const QStringList f = line.split(QLatin1Char(';'));
    if (f.size() != 4 || !isInteger(f.at(0)) || !f.at(1).startsWith(resourcePrefix))
        return;
    programTypes.insert(f.at(1).mid(resourcePrefix.size()), f.at(2));
    programOrder.append(qMakePair(f.at(1).mid(resourcePrefix.size()), f.at(2)));
}

QString VarCsvToMap::displayPath(const QString &iecPath) const
{
    // With INSTANCE0 of type MAIN, "CONFIG0.RES0.INSTANCE0.X" becomes "MAIN.X". A first part that
    // is no program instance, such as a global's name, stays as it is. Callers check the prefix
    // first, since it is cut off by length alone.
    const QString rest = iecPath.mid(resourcePrefix.size());
    const int dot = rest.indexOf(QLatin1Char('.'));
    const QString first = dot < 0 ? rest : rest.left(dot);
    const auto it = programTypes.constFind(first);
    if (it == programTypes.constEnd())
        return rest;
    return it.value() + (dot < 0 ? QString() : rest.mid(dot));
}

void VarCsvToMap::parseVariableLine(const QString &line, int &index)
{
    const QStringList f = line.split(QLatin1Char(';'));
    if (f.size() < 5 || f.at(1) == QLatin1String("FB") || f.at(1) == QLatin1String("ARRAY")
        || !debuggableForTabwright(f.at(4)))
        return;
    // The generator numbers this line; whether the IDE can show it is decided after.
    const int mine = index++;
    const int kind = kindOf(f.at(1));
    const IecType::IEC_TYPE type = IecType::stringToType(f.at(4));
    // Returning here leaves a gap in the tables but not in the numbering: a STEP line uses up its
    // index and is not stored.
    if (kind == 0 || type == IecType::UNKNOWN || !f.at(2).startsWith(resourcePrefix))
        return;
    CompiledVarInfo info;
    info.index = mine;
    info.type = type;
    info.kind = kind;
    info.path = displayPath(f.at(2));
    varsByName.insert(info.path, info);
    varsByIndex.insert(mine, info);
}

void VarCsvToMap::parseFbInstanceLine(const QString &line)
{
    const QStringList f = line.split(QLatin1Char(';'));
    if (f.size() < 6 || !isInteger(f.at(0)) || f.at(1) != QLatin1String("FB") || !f.at(2).startsWith(resourcePrefix))
        return;
    fbInstances[f.at(4)].append(displayPath(f.at(2)));
}
