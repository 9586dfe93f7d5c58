// A file the IDE read only in part, or not at all: what it did not take is the
// user's still. Its reader notes what it leaves; once the file is read, keep()
// copies it beside itself as "<name>.unread" and tells the user, before anything
// is written over it. Every reader of the IDE's own files follows this one rule.
#pragma once

#include <QString>
#include <QStringList>

class FileWriteBatch;
class QDomDocument;
class QDomElement;
class UserPrompts;

class PartlyReadFile
{
public:
    // A part the reader leaves; the first one noted is the one told.
    void notRead(const QString &reason);
    // A value the reader cannot take as it stands (where: the element or attribute that holds it).
    void unreadValue(const QString &where, const QString &value);
    // The first element, attribute or text below read that written (what was read, as a
    // save writes it back) lacks; the elements of one tag are matched in their order.
    void compareWritten(const QDomElement &read, const QDomElement &written);
    // The same where the writer works some parts out itself: attributes and elements of
    // these names are not compared, and elements that carry the key attribute are matched
    // by its value, not by their order.
    struct WrittenParts
    {
        QStringList derivedAttributes;
        QStringList derivedElements;
        QString key;
    };
    void compareWritten(const QDomElement &read, const QDomElement &written, const WrittenParts &parts);
    // The same for whole documents: a comment beside the root too.
    void compareWritten(const QDomDocument &read, const QDomDocument &written);

    // A part the reader does not take in but hands back to the save as it stands: nothing
    // of it is lost, so no copy is made, but the user is told that it is not shown.
    void keptAsRead(const QString &reason);

    bool isWhole() const { return m_reason.isEmpty(); }
    const QString &reason() const { return m_reason; }
    // The first part kept as it stands; empty when none.
    const QString &keptAsReadReason() const { return m_keptAsRead; }

    // Once the file at path is read: when a part was left, copies it to "<path>.unread"
    // (or the first free "<path>.unread.<n>") and tells the user what was not read and
    // where it is kept. A copy that cannot be made is told too; it is tried again by
    // keepBeforeWrite. A file read whole but for parts kept as they stand is told so.
    // The prompts are reached only when there is something to tell.
    void keep(const QString &path, UserPrompts *prompts);
    // Before a write over path: true when nothing of it is left to keep, else when the copy
    // is made now (and the user told through prompts); false, with the reason, when it cannot be.
    bool keepBeforeWrite(const QString &path, UserPrompts *prompts, QString *error);
    // The same before the batch writes over path; a comparing batch only notes that the
    // save would keep a copy.
    bool keepBeforeWrite(FileWriteBatch &batch, const QString &path, UserPrompts *prompts, QString *error);
    // The copy made, empty when none.
    const QString &keptPath() const { return m_kept; }

private:
    QString m_reason;
    QString m_keptAsRead;
    // Read in part and not kept yet.
    QString m_pending;
    QString m_kept;
};

// The whole number that text holds; one that does not read is 0 and noted in notes
// (when given) as the value of where, since writing it back as 0 would lose it.
int readNumber(const QString &where, const QString &text, PartlyReadFile *notes);
