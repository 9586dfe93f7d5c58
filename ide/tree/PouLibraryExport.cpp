/*
 * Builds a PLCopen document in memory from the elements of the given POUs and passes its bytes to
 * PlcDocumentFile::write() in one call.
 */
#include "PouLibraryExport.h"

#include "project/PlcDocumentFile.h"
#include "project/plc_pou.h"
#include "foundation/XmlTextWriter.h"

#include <QCoreApplication>
#include <QDomDocument>

bool writePouLibrary(const QString &fileName, const QList<PlcPou *> &pous, QString *error)
{
    // Refused before any document is built, so an existing file of that name is not touched.
    if (pous.isEmpty()) {
        if (error)
            *error = QCoreApplication::translate("PouLibraryExport", "There is no POU to export.");
        return false;
    }
    QDomDocument doc;
    QDomElement root = doc.createElement(QStringLiteral("project"));
    root.setAttribute(QStringLiteral("xmlns:ns1"), QStringLiteral("http://www.plcopen.org/xml/tc6_0201"));
    root.setAttribute(QStringLiteral("xmlns:xhtml"), QStringLiteral("http://www.w3.org/1999/xhtml"));
    root.setAttribute(QStringLiteral("xmlns:xsd"), QStringLiteral("http://www.w3.org/2001/XMLSchema"));
    root.setAttribute(QStringLiteral("xmlns"), QStringLiteral("http://www.plcopen.org/xml/tc6_0201"));
    doc.appendChild(root);
    QDomElement pousElement = doc.createElement(QStringLiteral("pous"));
    root.appendChild(pousElement);
    for (PlcPou *pou : pous) {
        // commit() has to come before the element is read, so that the copy is taken from the
        // committed state.
        pou->commit();
        // A deep copy: appending the POU's own element would move it out of the document it
        // belongs to.
        pousElement.appendChild(doc.importNode(pou->pouElement(), true));
    }
    QString reason;
    if (PlcDocumentFile::write(fileName,
                               QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") + xmlDocumentBytes(doc),
                               &reason))
        return true;
    if (error)
        *error = QCoreApplication::translate("PouLibraryExport", "The library could not be exported. %1").arg(reason);
    return false;
}
