/*
 * Turns the bytes of a project file into a DOM document and back. Both ways of reading, plain and
 * password protected, end in parse and wrap its reason in a message that names the file. Writing a
 * document goes through serialize and then the byte form of write, so a caller can also serialize
 * first and write those bytes later. Nothing is kept between calls, and a failure is a false
 * return.
 */
#include "PlcDocumentFile.h"
#include "foundation/FileWrite.h"

#include <QFile>
#include <QFileInfo>

#include "foundation/EncryptedFile.h"
#include "foundation/UserPrompts.h"
#include "foundation/XmlDocumentReader.h"
#include "foundation/XmlTextWriter.h"

bool PlcDocumentFile::parse(const QByteArray &data, QDomDocument *document, QString *error)
{
    // Parsing goes into a local document, so a failed parse or a wrong root leaves the caller's
    // document as it was.
    QDomDocument parsed;
    if (!XmlDocumentReader::parse(data, &parsed, error))
        return false;
    // The comparison is exact and case sensitive: a root called "Project" is refused.
    if (parsed.documentElement().tagName() != QLatin1String("project")) {
        if (error)
            *error = QStringLiteral("The document is not a PLCopen project.");
        return false;
    }
    *document = parsed;
    return true;
}

bool PlcDocumentFile::read(const QString &path, QDomDocument *document, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Cannot read \"%1\": %2").arg(QFileInfo(path).fileName(), file.errorString());
        return false;
    }
    // A local text takes the reason, so parse can be called alike whether or not the caller wants
    // an error.
    QString reason;
    if (!parse(file.readAll(), document, &reason)) {
        if (error)
            *error
                = QStringLiteral("\"%1\" is not a readable program file. %2").arg(QFileInfo(path).fileName(), reason);
        return false;
    }
    return true;
}

bool PlcDocumentFile::readProtected(const QString &path, QString &password, UserPrompts *prompts,
                                    QDomDocument *document, QString *error)
{
    // A plain file takes the ordinary path, and password and prompts stay untouched.
    if (!isEncryptedFile(path))
        return read(path, document, error);
    const QString text = openProtectedProject(path, password, handedPrompts(prompts, "Reading a protected program"));
    QString reason;
    // Empty text stands for a failed decryption. It is tested first, so parse does not run on it
    // and the message below can tell the two failures apart.
    if (text.isEmpty() || !parse(text.toUtf8(), document, &reason)) {
        if (error)
            *error = QStringLiteral("\"%1\" is not a readable program file. %2")
                         .arg(QFileInfo(path).fileName(),
                             text.isEmpty() ? QStringLiteral("It could not be decrypted.") : reason);
        return false;
    }
    return true;
}

QByteArray PlcDocumentFile::serialize(const QDomDocument &document, XmlKeptElements *kept)
{
    return xmlDocumentText(document, 1, kept).toUtf8();
}

bool PlcDocumentFile::write(const QString &path, const QByteArray &data, QString *error)
{
    return writeFileWhole(path, data, error);
}

bool PlcDocumentFile::write(const QString &path, const QDomDocument &document, QString *error)
{
    return write(path, serialize(document), error);
}
