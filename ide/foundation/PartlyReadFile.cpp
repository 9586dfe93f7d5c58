/*
 * Notes what a reader left out of a file and keeps a copy of the file before a save replaces it.
 * The first note sets the reason, either given by the reader or found by comparing the XML read
 * with the XML a save would write. Notes must come before keep(), which copies the file when there
 * is a reason. A failed copy leaves the path pending, and keepBeforeWrite() then tries again and
 * refuses the write while the copy cannot be made.
 */
#include "PartlyReadFile.h"

#include "FileWriteBatch.h"

#include "FileWrite.h"
#include "MessageText.h"
#include "UserPrompts.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QDomElement>
#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace {

// Sets keptPath only once the copy is written, so on failure the caller's path keeps its old
// value. error must point to a string.
bool copyBeside(const QString &path, QString *keptPath, QString *error)
{
    // Takes the first name not in use, so that an earlier copy is not overwritten: with
    // a.xml.unread there, the next is a.xml.unread.1.
    QString kept = path + QStringLiteral(".unread");
    for (int n = 1; QFileInfo::exists(kept); ++n)
        kept = path + QStringLiteral(".unread.") + QString::number(n);
    QFile file(path);
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    // An empty file and a failed open both give empty bytes; the error state tells them apart, and
    // it covers a read that broke off too.
    if (file.error() != QFileDevice::NoError) {
        *error = QStringLiteral("Cannot keep %1 as %2: %3").arg(path, kept, file.errorString());
        return false;
    }
    if (!writeFileWhole(kept, bytes, error))
        return false;
    *keptPath = kept;
    return true;
}

// Looks at the element's own text alone, not at that of its children; blank text, such as
// indentation, does not count.
bool holdsText(const QDomElement &element)
{
    for (QDomNode n = element.firstChild(); !n.isNull(); n = n.nextSibling())
        if ((n.isText() || n.isCDATASection()) && !n.nodeValue().trimmed().isEmpty())
            return true;
    return false;
}

int commentCount(const QDomElement &element)
{
    int count = 0;
    for (QDomNode n = element.firstChild(); !n.isNull(); n = n.nextSibling())
        count += n.isComment() ? 1 : 0;
    return count;
}

QString elementNotRead(const QDomElement &element)
{
    return QStringLiteral("it holds the element \"%1\" in \"%2\", which is not read")
        .arg(quotedForMessage(element.tagName()), quotedForMessage(element.parentNode().nodeName()));
}

QString attributeNotRead(const QString &name, const QDomElement &element)
{
    return QStringLiteral("it holds the attribute \"%1\" on \"%2\", which is not read")
        .arg(quotedForMessage(name), quotedForMessage(element.tagName()));
}

// Walks both trees together, depth first, and returns the reason for the first part missing from
// written, or an empty string. Attributes come first, then text, comments and child elements.
// Presence is what counts: apart from the key, a changed attribute value or text is not reported.
QString firstUnwritten(const QDomElement &read, const QDomElement &written, const PartlyReadFile::WrittenParts &parts)
{
    const QDomNamedNodeMap attributes = read.attributes();
    for (int i = 0; i < attributes.count(); ++i) {
        const QString name = attributes.item(i).nodeName();
        if (!written.hasAttribute(name) && !parts.derivedAttributes.contains(name))
            return attributeNotRead(name, read);
    }
    if (holdsText(read) && !holdsText(written))
        return QStringLiteral("it holds text in \"%1\", which is not read").arg(quotedForMessage(read.tagName()));
    if (commentCount(read) > commentCount(written))
        return QStringLiteral("it holds a comment in \"%1\", which is not read").arg(quotedForMessage(read.tagName()));
    // The n-th element of a tag here is the n-th of that tag there, one with a key the one
    // with the same key.
    QHash<QString, QDomElement> matched;
    // A key held twice: the n-th with it here is the n-th there.
    QHash<QString, QList<QDomElement>> keyed;
    QHash<QString, int> keyedUsed;
    if (!parts.key.isEmpty())
        for (QDomElement child = written.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
            if (child.hasAttribute(parts.key))
                keyed[child.tagName() + QLatin1Char('\n') + child.attribute(parts.key)].append(child);
    for (QDomElement child = read.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        const QString tag = child.tagName();
        // A derived element is passed over with all that lies below it.
        if (parts.derivedElements.contains(tag))
            continue;
        QDomElement match;
        if (!parts.key.isEmpty() && child.hasAttribute(parts.key)) {
            const QString key = tag + QLatin1Char('\n') + child.attribute(parts.key);
            // The second element with the same key takes index 1; when written has just one,
            // value() gives a null element, which is reported below.
            match = keyed.value(key).value(keyedUsed[key]++);
        } else {
            // Among those without a key.
            const auto previous = matched.constFind(tag);
            // Goes on from the element matched last, so with three of a tag read and two written
            // the third finds none.
            match = previous == matched.cend() ? written.firstChildElement(tag) : previous->nextSiblingElement(tag);
            // Elements with the key belong to the other branch; taking one here could use the same
            // element for two matches.
            while (!parts.key.isEmpty() && !match.isNull() && match.hasAttribute(parts.key))
                match = match.nextSiblingElement(tag);
            matched.insert(tag, match);
        }
        if (match.isNull())
            return elementNotRead(child);
        const QString below = firstUnwritten(child, match, parts);
        if (!below.isEmpty())
            return below;
    }
    return QString();
}

QString keptText(const QString &path, const QString &reason, const QString &kept)
{
    return QCoreApplication::translate("PartlyReadFile",
                                       "The file \"%1\" could not be read whole (%2); it is kept as \"%3\", and a save "
                                       "writes only what was read.")
        .arg(QFileInfo(path).fileName(), asClause(reason), QFileInfo(kept).fileName());
}

} // namespace

// An empty reason would leave the file counted as whole, since isWhole() looks at nothing else.
void PartlyReadFile::notRead(const QString &reason)
{
    if (m_reason.isEmpty())
        m_reason = reason;
}

void PartlyReadFile::unreadValue(const QString &where, const QString &value)
{
    if (m_reason.isEmpty())
        m_reason = QStringLiteral("the value \"%1\" of \"%2\" is not read").arg(quotedForMessage(value), quotedForMessage(where));
}

void PartlyReadFile::keptAsRead(const QString &reason)
{
    if (m_keptAsRead.isEmpty())
        m_keptAsRead = reason;
}

// A number out of int range fails like text that is no number: both 12a and 2147483648 return 0
// and are noted.
int readNumber(const QString &where, const QString &text, PartlyReadFile *notes)
{
    bool ok = false;
    const int number = text.toInt(&ok);
    if (!ok && notes)
        notes->unreadValue(where, text);
    return number;
}

void PartlyReadFile::compareWritten(const QDomElement &read, const QDomElement &written)
{
    compareWritten(read, written, WrittenParts());
}

void PartlyReadFile::compareWritten(const QDomElement &read, const QDomElement &written, const WrittenParts &parts)
{
    if (m_reason.isEmpty())
        m_reason = firstUnwritten(read, written, parts);
}

void PartlyReadFile::compareWritten(const QDomDocument &read, const QDomDocument &written)
{
    int comments = 0;
    for (QDomNode n = written.firstChild(); !n.isNull(); n = n.nextSibling())
        comments += n.isComment() ? 1 : 0;
    // Each comment read uses up one written: with two read and one written the count goes 1, 0,
    // -1, and the second is noted. The reason then set keeps the roots below from being compared.
    for (QDomNode n = read.firstChild(); !n.isNull(); n = n.nextSibling())
        if (n.isComment() && --comments < 0)
            notRead(QStringLiteral("it holds a comment beside \"%1\", which is not read")
                        .arg(quotedForMessage(read.documentElement().tagName())));
    compareWritten(read.documentElement(), written.documentElement());
}

void PartlyReadFile::keep(const QString &path, UserPrompts *prompts)
{
    if (!m_kept.isEmpty() || !QFileInfo::exists(path))
        return;
    if (isWhole()) {
        if (!m_keptAsRead.isEmpty())
            handedPrompts(prompts, "Keeping a partly read file")
                .warning(nullptr, QStringLiteral("warning"),
                         QCoreApplication::translate("PartlyReadFile",
                                                     "The file \"%1\" holds what the IDE does not show (%2); a save "
                                                     "writes it back as it stands.")
                             .arg(QFileInfo(path).fileName(), asClause(m_keptAsRead)));
        return;
    }
    UserPrompts &told = handedPrompts(prompts, "Keeping a partly read file");
    QString error;
    if (!copyBeside(path, &m_kept, &error)) {
        // Absolute, so that keepBeforeWrite() knows the file again whether it is given a relative
        // or an absolute path.
        m_pending = QFileInfo(path).absoluteFilePath();
        told.warning(nullptr, QStringLiteral("warning"),
                     QCoreApplication::translate("PartlyReadFile",
                                                 "The file \"%1\" could not be read whole (%2), and it could not "
                                                 "be kept: %3. No save writes over it until it is kept.")
                         .arg(QFileInfo(path).fileName(), asClause(m_reason), asClause(error)));
        return;
    }
    // An earlier call may have failed and left the path pending.
    m_pending.clear();
    told.warning(nullptr, QStringLiteral("warning"), keptText(path, m_reason, m_kept));
}

bool PartlyReadFile::keepBeforeWrite(FileWriteBatch &batch, const QString &path, UserPrompts *prompts,
                                     QString *error)
{
    if (!batch.comparing())
        return keepBeforeWrite(path, prompts, error);
    // A comparing batch gets no copy made here; the copy a real save would make counts as a
    // difference.
    if (!m_pending.isEmpty() && QFileInfo(path).absoluteFilePath() == m_pending)
        batch.noteDifference();
    return true;
}

bool PartlyReadFile::keepBeforeWrite(const QString &path, UserPrompts *prompts, QString *error)
{
    if (m_pending.isEmpty() || QFileInfo(path).absoluteFilePath() != m_pending)
        return true;
    // When the file is gone by now there is nothing to copy, and the write may go on.
    if (QFileInfo::exists(path)) {
        QString reason;
        if (!copyBeside(path, &m_kept, &reason)) {
            if (error)
                *error = reason;
            // The path stays pending, so the next write tries the copy again.
            return false;
        }
        handedPrompts(prompts, "Keeping a partly read file")
            .warning(nullptr, QStringLiteral("warning"), keptText(path, m_reason, m_kept));
    }
    m_pending.clear();
    return true;
}
