// The CFC clipboard format "CfcCopyItemList": the copied items written as in a
// body below a "cfcClipboard" element, and the checked reading of what comes
// back from the clipboard, which is outside input.
#pragma once

#include <QDomDocument>
#include <QList>
#include <QString>

class QGraphicsItem;
class QMimeData;

class CfcClipboard
{
public:
    static const QString MimeType;
    // Larger payloads are refused unread.
    static constexpr int MaxBytes = 4 * 1024 * 1024;

    // The items in list order; a connector or continuation only with its partner.
    static QString copyText(const QList<QGraphicsItem *> &items);
    static QMimeData *mimeData(const QString &text);
    // The text of the format up to its first NUL byte; false without the
    // format or for an oversized payload.
    static bool payloadText(const QMimeData *data, QString *text);
    // A "cfcClipboard" document without document type; false otherwise.
    static bool parse(const QString &text, QDomDocument *document);
};
