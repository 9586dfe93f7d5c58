/*
 * Fills block records from two sources: POU libraries in XML and a comma-separated table of
 * standard functions. On the XML side nested read methods share one stream reader, whose position
 * is their only common state. Each is entered on the start tag of its element and, in a
 * well-formed document, returns on the matching end tag, so the caller's loop can carry on from
 * there. On the table side a line is one function, or a name pattern that is expanded into one
 * record per concrete type or pair of types. A file that cannot be opened gives an empty list.
 */
#include "PouLibraryReader.h"

#include <QFile>
#include <QRegularExpression>
#include <QTextStream>
#include <QXmlStreamReader>

#include "BlockLibraryConstants.h"
#include "foundation/XmlDocumentReader.h"

namespace {
// Initialising these constants registers the types under their names at start-up, which queued
// signal connections need in order to copy such arguments.
const int funcBlockParaTypeId = qRegisterMetaType<FuncBlockPara>("FuncBlockPara");
const int standardFuncParaTypeId = qRegisterMetaType<IECStandardFuncPara>("IECStandardFuncPara");

bool isStartOf(const QXmlStreamReader &xml, const char *name)
{
    return xml.isStartElement() && xml.name() == QLatin1String(name);
}

bool isEndOf(const QXmlStreamReader &xml, const char *name)
{
    return xml.isEndElement() && xml.name() == QLatin1String(name);
}

// Reads to the end element of the current element; false when the document ends first.
template<typename F> void readUntilEnd(QXmlStreamReader &xml, const char *name, F onToken)
{
    // The reader moves before the first test, so the start tag it stands on is not passed to
    // onToken. After a parse error atEnd is true as well, so the enclosing loops also end and the
    // callers return what they have gathered so far.
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.hasError() || isEndOf(xml, name))
            return;
        onToken();
    }
}
} // namespace

QList<FuncBlockPara> PouLibraryReader::readPouLibrary(const QString &path)
{
    QList<FuncBlockPara> records;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return records;
    const QByteArray bytes = file.readAll();
    // The raw bytes are checked before the stream reader sees them; a refused file gives an empty
    // list, just like one that cannot be opened.
    if (!XmlDocumentReader::checkTypeAndNesting(bytes))
        return records;
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd() && !isStartOf(xml, "pous"))
        xml.readNext();
    // The loop above also stops at the end of the document or at an error, so the test is repeated
    // to learn which it was.
    if (!isStartOf(xml, "pous"))
        return records;
    readUntilEnd(xml, "pous", [&] {
        if (isStartOf(xml, "pou"))
            records << readPou(xml);
    });
    return records;
}

FuncBlockPara PouLibraryReader::readPou(QXmlStreamReader &xml)
{
    FuncBlockPara record;
    // Attributes are available only while the reader stands on the start tag, so they are taken
    // before reading on. A pouType other than the two tested leaves the record a function block.
    for (const QXmlStreamAttribute &a : xml.attributes()) {
        if (a.name() == QLatin1String("name")) {
            record.name = a.value().toString();
        } else if (a.name() == QLatin1String("pouType")) {
            if (a.value() == QLatin1String("function"))
                record.isFunctionBlock = false;
            else if (a.value() == QLatin1String("program"))
                record.isProgram = true;
        } else if (a.name() == QLatin1String("isLogoFB")) {
            // The presence of the attribute sets the flag; its value is not read. The same goes
            // for isConfigPar on a variable.
            record.isLogoFB = true;
        }
    }
    readUntilEnd(xml, "pou", [&] {
        if (isStartOf(xml, "interface"))
            readInterface(xml, record);
        else if (isStartOf(xml, "documentation"))
            record.documentation = readDescription(xml);
    });
    return record;
}

void PouLibraryReader::readInterface(QXmlStreamReader &xml, FuncBlockPara &record)
{
    readUntilEnd(xml, "interface", [&] {
        if (!xml.isStartElement())
            return;
        // Only a function's return type is read. This relies on readPou having taken pouType from
        // the attributes before it descends into the interface.
        if (!record.isFunctionBlock && xml.name() == QLatin1String("returnType")) {
            record.returnType = readType(xml);
            return;
        }
        QList<FuncBlockVarPara> *list = nullptr;
        // Holds the tag that opened the section, so that the inner loop ends at the matching end
        // tag. Sections of the same kind add to the same list in document order.
        const char *section = nullptr;
        if (xml.name() == QLatin1String("inputVars")) {
            list = &record.inputs;
            section = "inputVars";
        } else if (xml.name() == QLatin1String("outputVars")) {
            list = &record.outputs;
            section = "outputVars";
        } else if (xml.name() == QLatin1String("inOutVars")) {
            list = &record.inouts;
            section = "inOutVars";
        } else if (xml.name() == QLatin1String("localVars")) {
            list = &record.localVariables;
            section = "localVars";
        }
        if (!list)
            return;
        readUntilEnd(xml, section, [&] {
            if (isStartOf(xml, "variable"))
                list->append(readVariable(xml));
        });
    });
}

FuncBlockVarPara PouLibraryReader::readVariable(QXmlStreamReader &xml)
{
    FuncBlockVarPara v;
    for (const QXmlStreamAttribute &a : xml.attributes()) {
        if (a.name() == QLatin1String("name"))
            v.name = a.value().toString();
        else if (a.name() == QLatin1String("isConfigPar"))
            v.isConfigPar = true;
    }
    // Each branch consumes its whole element, so tags nested inside it do not reach these tests.
    readUntilEnd(xml, "variable", [&] {
        if (isStartOf(xml, "type"))
            v.type = readType(xml);
        else if (isStartOf(xml, "documentation"))
            v.documentation = readDescription(xml);
        else if (isStartOf(xml, "initialValue"))
            v.initialValue = readInitialValue(xml);
    });
    return v;
}

QString PouLibraryReader::readType(QXmlStreamReader &xml)
{
    // The name is copied because the reader's own view of it changes with the next token. Taking
    // it from the reader lets this method serve both "type" and "returnType". The Latin-1 bytes
    // need a variable of their own, since the loop keeps a pointer into them.
    const QString outer = xml.name().toString();
    const QByteArray outerName = outer.toLatin1();
    QString type;
    readUntilEnd(xml, outerName.constData(), [&] {
        if (!xml.isStartElement())
            return;
        // An elementary type is known by its tag, a derived one by its name attribute: INT gives
        // "INT", and "derived" named "TON" gives "TON".
        if (xml.name() == QLatin1String("derived"))
            type = xml.attributes().value(QStringLiteral("name")).toString();
        else
            type = xml.name().toString();
    });
    return type;
}

QString PouLibraryReader::readDescription(QXmlStreamReader &xml)
{
    QString text;
    readUntilEnd(xml, "documentation", [&] {
        if (isStartOf(xml, "p"))
            text = xml.readElementText();
    });
    return text;
}

QString PouLibraryReader::readInitialValue(QXmlStreamReader &xml)
{
    QString value;
    readUntilEnd(xml, "initialValue", [&] {
        if (isStartOf(xml, "simpleValue"))
            value = xml.attributes().value(QStringLiteral("value")).toString();
    });
    return value;
}

QList<IECStandardFuncPara> PouLibraryReader::loadStandardFunctions(const QString &path)
{
    QList<IECStandardFuncPara> records;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return records;
    QTextStream in(&file);
    in.setCodec("UTF-8");
    bool inSection = false;
    QString category;
    while (!in.atEnd()) {
        // Even an empty line splits into one empty field, so first() and fields[0] below have an
        // element to work on.
        QStringList fields = in.readLine().split(QLatin1Char(','));
        if (!inSection) {
            // The heading line sets the flag and is itself skipped; records start with the line
            // after it.
            inSection = fields.first() == QLatin1String("Standard_functions_type");
            continue;
        }
        // A category is written once and holds for the rows below it that leave the first field
        // empty. Because it is remembered before the line is parsed, a line too short to give a
        // record can still set it.
        if (!fields.first().isEmpty())
            category = fields.first();
        fields[0] = category;
        records += parseStandardFunctionLine(fields);
    }
    return records;
}

QList<IECStandardFuncPara> PouLibraryReader::parseStandardFunctionLine(const QStringList &fields)
{
    QList<IECStandardFuncPara> records;
    // A short line (an empty line, say) names no function.
    if (fields.size() < 8)
        return records;
    static const QRegularExpression categoryNoise(QStringLiteral("[_()\"]"));
    static const QRegularExpression inputNoise(QStringLiteral("[()\\s]"));
    // Three forms of pattern name follow, and no name fits two of them. "*_TO_**" yields the infix
    // "_TO_", "BCD_TO_**" the prefix "BCD_TO_", and "*_TO_BCD" the suffix "_TO_BCD". The
    // underscore counts as a word character, so it is captured too.
    static const QRegularExpression conversionForm(QStringLiteral("^\\*(\\w+)\\*\\*$"));
    static const QRegularExpression fromBcdForm(QStringLiteral("^(\\w+)\\*\\*$"));
    static const QRegularExpression toBcdForm(QStringLiteral("^\\*(\\w+)$"));

    IECStandardFuncPara base;
    base.funcType = QString(fields.at(0)).remove(categoryNoise).trimmed();
    base.name = fields.at(1);
    bool ok = false;
    base.baseInputNo = fields.at(2).toInt(&ok);
    if (!ok)
        base.baseInputNo = 0;
    // With brackets and blanks removed, "(ANY_NUM : ANY_NUM)" splits into two inputs. An empty
    // field still gives a list with one empty string, so the call of first() below has an element.
    base.inputs = QString(fields.at(3)).remove(inputNoise).split(QLatin1Char(':'));
    base.output = fields.at(4);
    base.comment = fields.at(5);
    base.extensible = fields.at(6) == QLatin1String("yes");
    base.filter = fields.at(7);

    // Starts from a copy of the line's record, so category, comment, filter and the other fields
    // carry over; only name, input and output differ.
    auto emitRecord = [&](const QString &name, const QString &input, const QString &output) {
        IECStandardFuncPara r = base;
        r.name = name;
        r.inputs = QStringList {input};
        r.output = output;
        records << r;
    };

    QRegularExpressionMatch m = conversionForm.match(base.name);
    if (m.hasMatch()) {
        const QString infix = m.captured(1);
        // Each row pairs groups of source types with groups of destination types, and the groups
        // are expanded before they are combined.
        for (const auto &row : conversionRows) {
            QStringList sources, destinations;
            for (const QString &g : row.first)
                sources += typesOfGroup(g);
            for (const QString &g : row.second)
                destinations += typesOfGroup(g);
            for (const QString &s : sources) {
                for (const QString &d : destinations) {
                    // A type is not converted to itself: INT and REAL on both sides make four
                    // pairs, of which INT_TO_REAL and REAL_TO_INT remain.
                    if (s != d)
                        emitRecord(s + infix + d, s, d);
                }
            }
        }
        return records;
    }
    m = fromBcdForm.match(base.name);
    if (m.hasMatch()) {
        // The output column names the group to expand, and the input is the BCD type listed for
        // each member. For UINT the name becomes "BCD_TO_UINT".
        for (const QString &d : typesOfGroup(base.output))
            emitRecord(m.captured(1) + d, bcdTypes.value(d), d);
        return records;
    }
    m = toBcdForm.match(base.name);
    if (m.hasMatch()) {
        // The opposite direction: the first input is the group, and the output comes from the BCD
        // table, as in "UINT_TO_BCD".
        for (const QString &s : typesOfGroup(base.inputs.first()))
            emitRecord(s + m.captured(1), s, bcdTypes.value(s));
        return records;
    }
    // A name without a pattern is one function and keeps all its inputs.
    records << base;
    return records;
}
