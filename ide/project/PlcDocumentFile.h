// Reading and writing "plc.xml". An open refuses what it cannot read or parse;
// a save goes through a temporary file, so a failed write leaves the old file whole.
#pragma once

#include <QByteArray>
#include <QDomDocument>
#include <QString>

class UserPrompts;
class XmlKeptElements;

class PlcDocumentFile
{
public:
    // Read as XmlDocumentReader reads; the document must be a project.
    static bool parse(const QByteArray &data, QDomDocument *document, QString *error);
    static bool read(const QString &path, QDomDocument *document, QString *error);
    // The same for a file that may be stored with a password; asks the caller's prompts for it
    // when none is given (a plain file needs none).
    static bool readProtected(const QString &path, QString &password, UserPrompts *prompts, QDomDocument *document,
                              QString *error);
    // The elements kept there are written from their kept text when unchanged.
    static QByteArray serialize(const QDomDocument &document, XmlKeptElements *kept = nullptr);
    static bool write(const QString &path, const QByteArray &data, QString *error);
    static bool write(const QString &path, const QDomDocument &document, QString *error);
};
