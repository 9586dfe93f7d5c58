#include "PlcDocumentFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamReader>

#include "EncryptedFile.h"

bool PlcDocumentFile::parseXml(const QByteArray &data, QDomDocument *document, QString *error)
{
    QXmlStreamReader check(data);
    while (!check.atEnd()) {
        check.readNext();
        if (check.tokenType() == QXmlStreamReader::DTD) {
            if (error)
                *error = QStringLiteral("The document declares a document type, which is not accepted.");
            return false;
        }
    }
    if (check.hasError()) {
        if (error)
            *error = QStringLiteral("Line %1, column %2: %3")
                         .arg(check.lineNumber())
                         .arg(check.columnNumber())
                         .arg(check.errorString());
        return false;
    }
    QString message;
    int line = 0;
    int column = 0;
    QDomDocument parsed;
    if (!parsed.setContent(data, false, &message, &line, &column)) {
        if (error)
            *error = QStringLiteral("Line %1, column %2: %3").arg(line).arg(column).arg(message);
        return false;
    }
    *document = parsed;
    return true;
}

bool PlcDocumentFile::parse(const QByteArray &data, QDomDocument *document, QString *error)
{
    QDomDocument parsed;
    if (!parseXml(data, &parsed, error))
        return false;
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
    QString reason;
    if (!parse(file.readAll(), document, &reason)) {
        if (error)
            *error
                = QStringLiteral("\"%1\" is not a readable program file. %2").arg(QFileInfo(path).fileName(), reason);
        return false;
    }
    return true;
}

bool PlcDocumentFile::readProtected(const QString &path, QString &password, QDomDocument *document, QString *error)
{
    if (!isEncryptedFile(path))
        return read(path, document, error);
    const QString text = openProtectedProject(path, password);
    QString reason;
    if (text.isEmpty() || !parse(text.toUtf8(), document, &reason)) {
        if (error)
            *error = QStringLiteral("\"%1\" is not a readable program file. %2")
                         .arg(QFileInfo(path).fileName(),
                             text.isEmpty() ? QStringLiteral("It could not be decrypted.") : reason);
        return false;
    }
    return true;
}

QByteArray PlcDocumentFile::serialize(const QDomDocument &document) { return document.toByteArray(1); }

bool PlcDocumentFile::write(const QString &path, const QByteArray &data, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        if (error)
            *error = QStringLiteral("Cannot write \"%1\": %2").arg(QFileInfo(path).fileName(), file.errorString());
        file.cancelWriting();
        return false;
    }
    return true;
}

bool PlcDocumentFile::write(const QString &path, const QDomDocument &document, QString *error)
{
    return write(path, serialize(document), error);
}
