// The pending CFC insertion chosen on the programming page: the kind of element
// the next click into a CFC body inserts. The four insertion actions always show
// the kind: at most one is checked.
#pragma once

#include <QObject>

class QAction;

class AddElementInfo : public QObject
{
    Q_OBJECT
public:
    enum Kind { None = 0, VariableElement = 1, ConstantElement = 2, BlockElement = 3, CommentElement = 5 };

    AddElementInfo(QAction *variable, QAction *constant, QAction *block, QAction *comment);
    qint32 getElementType() const { return m_kind; }
    void setElementType(qint32 kind);
    void clear();

private:
    void uncheckAll();

    qint32 m_kind = None;
    QAction *m_variable;
    QAction *m_constant;
    QAction *m_block;
    QAction *m_comment;
};
