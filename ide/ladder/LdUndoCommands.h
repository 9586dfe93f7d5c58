// The undo commands of a ladder body: a new network, an edit
// inside one network (its XML before and after), a title or comment, pasted
// and deleted networks.
#pragma once

#include <QList>
#include <QString>
#include <QUndoCommand>

class LdManager;
class LdNetwork;

// Inserts a new empty network; the network lives with the body while shown,
// with the command while undone. Redo selects the new header, undo the one
// before it (the block title for the first network); both keep the id counter.
class LdInsertNewNetCommand : public QUndoCommand
{
public:
    LdInsertNewNetCommand(LdManager *manager, int index);
    ~LdInsertNewNetCommand() override;
    void redo() override;
    void undo() override;

private:
    LdManager *m_manager;
    int m_index;
    LdNetwork *m_undone = nullptr;
    int m_lastIdBefore;
    int m_lastIdAfter = 0;
    bool m_first = true;
};

// An edit inside one network: the first redo keeps the edit as made; later
// ones, and undo, rebuild the network from the recorded XML.
class LdNetInsideCommand : public QUndoCommand
{
public:
    // Records the network at index as it is now.
    LdNetInsideCommand(LdManager *manager, int index);
    void recordNewState();
    void redo() override;
    void undo() override;
    QString before() const { return m_before; }
    QString after() const { return m_after; }

private:
    void restore(const QString &xml, int lastId);

    LdManager *m_manager;
    int m_index;
    QString m_before;
    QString m_after;
    int m_lastIdBefore = 0;
    int m_lastIdAfter = 0;
    bool m_first = true;
};

// A new variable text of a contact or coil (which 3 upper, 4 lower) or of a
// block pin (0 input, 1 output, at pinIndex of the call with localId). Every
// redo, the first too, and every undo put the text into the element found by
// local id, lay the network out, select the element whose text it is and show
// the text in every view; an output pin's text leaves the selection as it is.
class LdTextEditorCommand : public QUndoCommand
{
public:
    LdTextEditorCommand(LdManager *manager, int index, const QString &oldText, const QString &newText,
                        int elementType, int localId, int which, int pinIndex);
    void redo() override;
    void undo() override;
    int commandType() const { return 4; }
    QString oldText() const { return m_old; }
    QString newText() const { return m_new; }

private:
    void apply(const QString &text);

    LdManager *m_manager;
    int m_index;
    QString m_old;
    QString m_new;
    int m_elementType;
    int m_localId;
    int m_which;
    int m_pinIndex;
    int m_lastIdBefore;
    int m_lastIdAfter = 0;
    bool m_first = true;
};

// A title or comment of the block title (index -1) or of a network; the text
// is committed before the push, so the first redo changes nothing. Later
// redos and undos select the header and show the text in every view.
class LdNetCommentCommand : public QUndoCommand
{
public:
    enum Kind { Title = 3, Comment = 4 };
    LdNetCommentCommand(LdManager *manager, int index, int kind, const QString &oldText, const QString &newText);
    void redo() override;
    void undo() override;

private:
    void apply(const QString &text);

    LdManager *m_manager;
    int m_index;
    int m_kind;
    QString m_old;
    QString m_new;
    bool m_first = true;
};

// Networks inserted at an index (paste): undo removes exactly the count inserted
// and selects the header before them (the block title at index 0); redo selects
// the inserted headers. lastIdBefore is the id counter before the networks took their ids.
class LdInsertNetsCommand : public QUndoCommand
{
public:
    LdInsertNetsCommand(LdManager *manager, int index, const QList<LdNetwork *> &networks, int lastIdBefore);
    ~LdInsertNetsCommand() override;
    void redo() override;
    void undo() override;

private:
    LdManager *m_manager;
    int m_index;
    QList<LdNetwork *> m_undone;
    int m_count;
    int m_lastIdBefore;
    int m_lastIdAfter;
};

// Networks removed (delete of selected network headers), restored at their indices.
class LdRemoveNetsCommand : public QUndoCommand
{
public:
    LdRemoveNetsCommand(LdManager *manager, QList<int> indices);
    ~LdRemoveNetsCommand() override;
    void redo() override;
    void undo() override;

private:
    LdManager *m_manager;
    QList<int> m_indices; // ascending
    QList<LdNetwork *> m_removed;
};
