// Ladder bodies written as text for the tests.
#pragma once

#include <QDomDocument>
#include <QFile>
#include <QString>

#include <memory>

#include "ladder/LdManager.h"
#include "foundation/Utils.h"

namespace ldtest {

// Values go into the attributes as they are, so a caller passes text that is already valid inside
// an XML attribute. The chained arg calls fill the lowest marker left each time: for contact(3,
// "a") the instruction name goes in first, then 3, then a.
inline QString contact(int id, const QString &var, const QString &instr = QStringLiteral("-||-"))
{
    return QStringLiteral("<contact instructName=\"%1\" localId=\"%2\" variable_1=\"%3\"/>").arg(instr).arg(id).arg(var);
}

inline QString coil(int id, const QString &var, const QString &instr = QStringLiteral("-()-"))
{
    return QStringLiteral("<coil instructName=\"%1\" localId=\"%2\" variable_1=\"%3\"/>").arg(instr).arg(id).arg(var);
}

inline QString empty(int id) { return QStringLiteral("<hangElement localId=\"%1\"/>").arg(id); }

// A link to a basic block in an "outputPins" or "inputPins" list.
inline QString out(int id) { return QStringLiteral("<outputPin refLocalId=\"%1\" isFuncPin=\"false\"/>").arg(id); }
inline QString in(int id) { return QStringLiteral("<inputPin refLocalId=\"%1\" isFuncPin=\"false\"/>").arg(id); }
// A link to a pin of a block call.
inline QString outPin(int call, const QString &pin)
{
    return QStringLiteral("<outputPin refLocalId=\"%1\" pinName=\"%2\" isFuncPin=\"true\"/>").arg(call).arg(pin);
}
inline QString inPin(int call, const QString &pin)
{
    return QStringLiteral("<inputPin refLocalId=\"%1\" pinName=\"%2\" isFuncPin=\"true\"/>").arg(call).arg(pin);
}

inline QString line(int id, const QString &inputs, const QString &outputs)
{
    // The id is filled in first, then both lists in a single pass, so a percent sign inside the
    // inputs is not taken for the marker of the outputs.
    return QStringLiteral("<verticalLine localId=\"%1\"><inputPins>%2</inputPins><outputPins>%3</outputPins></verticalLine>")
        .arg(id)
        .arg(inputs, outputs);
}

// The numbers left and right are the local ids of the two mother lines. Links are written from
// both ends, so an element named in a rail's list must exist in basics or calls under the same id.
inline QString network(const QString &basics, const QString &calls, int left, const QString &leftOutputs, int right,
                       const QString &rightInputs, const QString &lines)
{
    return QStringLiteral("<network><networkTitle title=\"\"><comment/></networkTitle>"
                          "<basicElements>%1</basicElements><fcFbBlockElements>%2</fcFbBlockElements>"
                          "<leftMotherLine localId=\"%3\"><outputPins>%4</outputPins></leftMotherLine>"
                          "<rightMotherLine localId=\"%5\"><inputPins>%6</inputPins></rightMotherLine>"
                          "<verticalLines>%7</verticalLines></network>")
        .arg(basics, calls)
        .arg(left)
        .arg(leftOutputs)
        .arg(right)
        .arg(rightInputs, lines);
}

// A POU body holding the networks; the manager reads its LDD element.
struct Body
{
    // Declared before the manager, so it is destroyed after the manager that was built from its
    // LDD element.
    QDomDocument doc;
    std::unique_ptr<LdManager> manager;

    explicit Body(const QString &pouXml)
    {
        doc.setContent(pouXml);
        // The document must be parsed by now, because ldd() searches it from its root element.
        manager.reset(LdManager::createFromXml(ldd(), nullptr));
    }
    static Body fromNetworks(const QString &networks)
    {
        // The empty ST element beside LDD is where storedText() looks after a save.
        return Body(QStringLiteral("<pou name=\"main\"><body><LDD><blockTitle title=\"\"><comment/></blockTitle>%1</LDD>"
                                   "<ST/></body></pou>")
                        .arg(networks));
    }
    QDomElement body() const { return xmlFindChildElement(doc.documentElement(), QStringLiteral("body")); }
    QDomElement ldd() const { return xmlFindChildElement(body(), QStringLiteral("LDD")); }
    QString save()
    {
        // The manager writes its model back into the document first; turning the document into
        // text earlier would show the body as it was loaded.
        manager->saveBody();
        return doc.toString(1);
    }
    // The text the save stored in "ST", its CDATA sections joined.
    QString storedText() const
    {
        QString text;
        const QDomElement p = xmlFindChildElement(xmlFindChildElement(body(), QStringLiteral("ST")), QStringLiteral("xhtml:p"));
        // A node that is not a CDATA section converts to a null one with empty data, so it adds
        // nothing. Several sections can occur because one section cannot hold its own end mark.
        for (QDomNode n = p.firstChild(); !n.isNull(); n = n.nextSibling())
            text += n.toCDATASection().data();
        return text;
    }
};

inline QString readFile(const QString &path)
{
    // Opened without text mode, so line ends stay as they are in the file. A file that cannot be
    // opened gives an empty string.
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}

} // namespace ldtest
