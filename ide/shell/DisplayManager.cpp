/*
 * Creates or loads a display document and serialises it. Loading starts from the default page and
 * replaces it only when the file yields text that parses as XML.
 */
#include "DisplayManager.h"

#include "EncryptedFile.h"
#include "PlcDocumentFile.h"

#include <QFileInfo>

DisplayManager *DisplayManager::newDisplay(QObject *parent)
{
    auto *d = new DisplayManager(parent);
    QDomElement root = d->m_document.createElement(QStringLiteral("display"));
    d->m_document.appendChild(root);
    QDomElement page = d->m_document.createElement(QStringLiteral("page"));
    page.setAttribute(QStringLiteral("id"), 1);
    page.setAttribute(QStringLiteral("name"), QStringLiteral("Page1"));
    root.appendChild(page);
    return d;
}

DisplayManager *DisplayManager::load(const QString &path, const QString &password, QObject *parent)
{
    // A missing file is treated as a new display, not as an error.
    if (!QFileInfo::exists(path))
        return newDisplay(parent);
    QString pass = password;
    const QString text = openProtectedProject(path, pass);
    // The default comes first, so empty or malformed text still returns a usable document.
    DisplayManager *d = newDisplay(parent);
    QDomDocument document;
    if (!text.isEmpty() && PlcDocumentFile::parseXml(text.toUtf8(), &document, nullptr))
        d->m_document = document;
    return d;
}

QByteArray DisplayManager::toBytes() const { return m_document.toByteArray(1); }
