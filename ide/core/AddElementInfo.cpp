/*
 * Keeps the pending element kind and the check marks of four actions in step: each change stores
 * the kind, clears all marks, then sets at most one.
 */
#include "AddElementInfo.h"

#include <QAction>

AddElementInfo::AddElementInfo(QAction *variable, QAction *constant, QAction *block, QAction *comment)
    : QObject(nullptr), m_variable(variable), m_constant(constant), m_block(block), m_comment(comment)
{
}

void AddElementInfo::uncheckAll()
{
    for (QAction *a : {m_comment, m_constant, m_variable, m_block})
        if (a)
            a->setChecked(false);
}

void AddElementInfo::setElementType(qint32 kind)
{
    // A kind without an action, such as 4, is still stored but leaves all four unchecked.
    m_kind = kind;
    uncheckAll();
    QAction *shown = nullptr;
    switch (kind) {
    case VariableElement: shown = m_variable; break;
    case ConstantElement: shown = m_constant; break;
    case BlockElement: shown = m_block; break;
    case CommentElement: shown = m_comment; break;
    default: break;
    }
    if (shown)
        shown->setChecked(true);
}

void AddElementInfo::clear()
{
    m_kind = None;
    uncheckAll();
}
