/*
 * Turns a global variable list into separator-delimited text and back. Export writes a fixed
 * column order and import reads the same columns by position, so the two must change together. An
 * import decodes the bytes, splits them into records, then checks each record against the names
 * and addresses gathered from the list, the project and the lines before it. The new variables are
 * handed to the caller and are not put into the list here; an empty return text means success.
 */
#include "VariableCsv.h"

#include <QRegularExpression>
#include <QSet>
#include <QTextCodec>

#include "ArrayDefine.h"
#include "foundation/SharedTables.h"
#include "foundation/Utils.h"
#include "Variable.h"
#include "VariableNameEnvironment.h"
#include "VariableTableManager.h"

namespace {
// The separator that comes first in the header wins: in "Name;Type,x" the semicolon is at 4 and
// the comma at 9, so ";" is taken. A header with neither gives ",".
QChar separatorOfHeader(const QString &text)
{
    const int end = text.indexOf(QLatin1Char('\n'));
    const QString header = end < 0 ? text : text.left(end);
    const int semi = header.indexOf(QLatin1Char(';'));
    const int comma = header.indexOf(QLatin1Char(','));
    return semi >= 0 && (comma < 0 || semi < comma) ? QLatin1Char(';') : QLatin1Char(',');
}

bool isBlankRecord(const QStringList &record) { return record.size() == 1 && record.first().trimmed().isEmpty(); }
} // namespace

// Walks the text once with one state, inside or outside quotes. Inside quotes, separators and line
// breaks are plain text, and a doubled quote stands for one: "a""b" is read as a"b.
QList<QStringList> readCsvRecords(const QString &text)
{
    const QChar separator = separatorOfHeader(text);
    QList<QStringList> records;
    QStringList record;
    QString field;
    bool quoted = false;
    const int n = text.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c != QLatin1Char('"'))
                field.append(c);
            else if (i + 1 < n && text.at(i + 1) == QLatin1Char('"'))
                field.append(text.at(++i));
            else
                quoted = false;
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == separator) {
            record.append(field);
            field.clear();
        } else if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            // CRLF is taken as one line end; a CR or LF alone ends the record too.
            if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            record.append(field);
            field.clear();
            if (!isBlankRecord(record))
                records.append(record);
            record.clear();
        } else {
            field.append(c);
        }
    }
    // The last record may lack a line end. A text ending in a separator has an empty field but a
    // non-empty record, so its last empty column is still added.
    if (!field.isEmpty() || !record.isEmpty()) {
        record.append(field);
        if (!isBlankRecord(record))
            records.append(record);
    }
    return records;
}

QString csvField(const QString &field, const QString &separator)
{
    // The reader ends a record at a bare CR outside quotes, so a field with a CR is always quoted
    // here, its own quotes doubled.
    if (!field.contains(QLatin1Char('\r')))
        return quoteCsvField(field, separator);
    QString out = field;
    out.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

QString globalListCsvText(const QList<Variable *> &variables, const QString &separator)
{
    const QStringList header = {QStringLiteral("Name"), QStringLiteral("Type"), QStringLiteral("Address"),
        QStringLiteral("Array"), QStringLiteral("Init value"), QStringLiteral("Attribute"),
        QStringLiteral("Description")};
    QString text = header.join(separator) + QLatin1Char('\n');
    for (const Variable *v : variables) {
        // AUTO is exported as an empty cell, which the import turns back into AUTO.
        const QString address = v->address() == QLatin1String("AUTO") ? QString() : v->address();
        const QStringList fields = {csvField(v->name(), separator), csvField(v->type(), separator),
            csvField(address, separator), csvField(v->arrayInfo().toText(), separator),
            csvField(v->initValue(), separator), csvField(v->attributeXml(), separator),
            csvField(v->description(), separator)};
        text += fields.join(separator) + QLatin1Char('\n');
    }
    return text;
}

bool parseCsvArrayText(const QString &text, QList<QPair<qint32, qint32>> *ranges)
{
    ranges->clear();
    QString compact = text;
    // The stripped copy only serves the test for "no array". The form below is matched on the
    // original text, so "[1 0..50]" is refused and not read as 10..50.
    stripAllWhitespace(compact);
    if (compact.isEmpty() || compact == QLatin1String("No"))
        return true;
    static const QRegularExpression form(
        QStringLiteral("^\\[\\s*(-?\\d+\\s*\\.\\.\\s*-?\\d+)(\\s*,\\s*-?\\d+\\s*\\.\\.\\s*-?\\d+){0,2}\\s*\\]$"));
    const QString trimmed = text.trimmed();
    if (!form.match(trimmed).hasMatch())
        return false;
    const QStringList parts = trimmed.mid(1, trimmed.size() - 2).split(QLatin1Char(','));
    for (const QString &part : parts) {
        const QStringList bounds = part.split(QStringLiteral(".."));
        bool lowerOk = false;
        bool upperOk = false;
        // The pattern admits any number of digits, so toInt is what refuses a bound beyond 32
        // bits. "[0..9, 1..3]" gives the pairs (0, 9) and (1, 3). After a refusal the ranges may
        // still hold the parts read before it.
        const qint32 lower = bounds.value(0).trimmed().toInt(&lowerOk);
        const qint32 upper = bounds.value(1).trimmed().toInt(&upperOk);
        if (bounds.size() != 2 || !lowerOk || !upperOk || lower > upper)
            return false;
        ranges->append(qMakePair(lower, upper));
    }
    ArrayDefine probe;
    return probe.fromRanges(*ranges);
}

QString readGlobalListCsv(VariableTableManager &list, const QByteArray &bytes, QList<Variable *> *variables)
{
    variables->clear();
    QTextCodec::ConverterState state;
    QString text = QTextCodec::codecForName("UTF-8")->toUnicode(bytes.constData(), bytes.size(), &state);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    const QList<QStringList> records = readCsvRecords(text);

    // Names as the Name setter sees them: any letter case, the project's globals too.
    QSet<QString> names;
    for (const QString &n : list.variableNames())
        names.insert(n.toUpper());
    const VariableNameEnvironment *env = list.nameEnvironment();
    if (env) {
        for (const QString &n : env->globalVariableNames())
            names.insert(n.toUpper());
    }
    const QStringList blocks = env ? env->blockNames() : QStringList();
    QSet<QString> addresses;
    for (const QString &a : list.allAddresses())
        addresses.insert(a.toUpper());

    // Frees the variables made so far. The one being filled is among them, because it is appended
    // before its checks start.
    auto refuse = [variables](const QString &message) {
        qDeleteAll(*variables);
        variables->clear();
        return message;
    };
    for (int r = 1; r < records.size(); ++r) {
        const QStringList &fields = records.at(r);
        Variable *v = list.createVariable(QString());
        if (!v)
            return refuse(QStringLiteral("There are illegal variable names!"));
        variables->append(v);
        const QString name = fields.value(0);
        if (!VariableTableManager::isValidName(name) || isReservedIecName(name)
            || blocks.contains(name, Qt::CaseInsensitive))
            return refuse(QStringLiteral("There are illegal variable names!"));
        if (names.contains(name.toUpper()))
            return refuse(QStringLiteral("Duplicate variable names!"));
        // Later lines are checked against this name as well: "Motor" followed by "MOTOR" is
        // refused.
        names.insert(name.toUpper());
        v->setName(name);
        // A short record is accepted: a column it lacks keeps what createVariable set.
        if (fields.size() > 1) {
            if (!varTypeNameIndexes.contains(fields.at(1)))
                return refuse(QStringLiteral("Contains incorrect type!"));
            v->setType(fields.at(1));
        }
        if (fields.size() > 2) {
            const QString address = fields.at(2).trimmed().isEmpty() ? QStringLiteral("AUTO") : fields.at(2).trimmed();
            // The type must be set by now, as the address width is compared with it.
            if (!VariableTableManager::isAddressFitting(v->type(), address))
                return refuse(QStringLiteral("Illegal address!"));
            // AUTO enters the set below too but is excluded from this test, so several variables
            // may have it.
            if (address != QLatin1String("AUTO") && addresses.contains(address.toUpper()))
                return refuse(QStringLiteral("Duplicate address!"));
            addresses.insert(address.toUpper());
            v->setAddress(address);
        }
        if (fields.size() > 3) {
            QList<QPair<qint32, qint32>> ranges;
            if (!parseCsvArrayText(fields.at(3), &ranges))
                return refuse(QStringLiteral("Invalid Array Format!"));
            ArrayDefine define;
            if (!ranges.isEmpty())
                define.fromRanges(ranges);
            v->setArrayDefine(define);
        }
        if (fields.size() > 4)
            v->setInitValue(fields.at(4));
        if (fields.size() > 5) {
            // Only the exact lower-case words count; other text, also an empty cell, gives "---".
            const QString attribute = fields.at(5);
            v->setAttribute(attribute == QLatin1String("retain")     ? QStringLiteral("RETAIN")
                    : attribute == QLatin1String("constant") ? QStringLiteral("CONSTANT")
                                                             : QStringLiteral("---"));
        }
        if (fields.size() > 6)
            v->setDescription(fields.at(6));
    }
    return QString();
}
