/*
 * Turns selected items into clipboard XML and reads such XML back in two steps. payloadText takes
 * the text out of the mime data, and parse turns it into a document. Each step checks the size for
 * itself, and a false result leaves the output argument untouched.
 */
#include "CfcClipboard.h"

#include <QMimeData>

#include "CfcBranchConnectPoint.h"
#include "foundation/XmlDocumentReader.h"

const QString CfcClipboard::MimeType = QStringLiteral("CfcCopyItemList");

QString CfcClipboard::copyText(const QList<QGraphicsItem *> &items)
{
    QDomDocument document;
    QDomElement root = document.createElement(QStringLiteral("cfcClipboard"));
    document.appendChild(root);
    for (QGraphicsItem *gi : items) {
        // Scene items that carry no local id are left out.
        auto *item = dynamic_cast<CfcElementWithLocalId *>(gi);
        if (!item)
            continue;
        // Half a pair would be pasted without its other end, so both must be in the list.
        if (item->elementType() == CfcGraphicsObject::ContinuationType) {
            CfcBreakOutBlock *partner = static_cast<CfcBreakInBlock *>(item)->partner();
            if (!partner || !items.contains(partner))
                continue;
        } else if (item->elementType() == CfcGraphicsObject::ConnectorType) {
            CfcBreakInBlock *partner = static_cast<CfcBreakOutBlock *>(item)->partner();
            if (!partner || !items.contains(partner))
                continue;
        }
        item->saveToXml(XmlOut::into(root));
    }
    return document.toString(1);
}

QMimeData *CfcClipboard::mimeData(const QString &text)
{
    auto *data = new QMimeData;
    // The same text is also set as plain text, so it can be pasted into a text editor.
    data->setData(MimeType, text.toUtf8());
    data->setText(text);
    return data;
}

bool CfcClipboard::payloadText(const QMimeData *data, QString *text)
{
    if (!data || !data->hasFormat(MimeType))
        return false;
    QByteArray bytes = data->data(MimeType);
    const int nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    // Measured after the cut at the NUL byte, so padding behind it does not count.
    if (bytes.size() > MaxBytes)
        return false;
    *text = QString::fromUtf8(bytes);
    return true;
}

bool CfcClipboard::parse(const QString &text, QDomDocument *document)
{
    // The limit counts UTF-8 bytes, not QString characters.
    const QByteArray bytes = text.toUtf8();
    if (bytes.size() > MaxBytes)
        return false;
    QDomDocument parsed;
    if (!XmlDocumentReader::parse(bytes, &parsed, nullptr))
        return false;
    if (parsed.documentElement().tagName() != QLatin1String("cfcClipboard"))
        return false;
    *document = parsed;
    return true;
}
