/*
 * Copies and renames tree items while keeping the extra fields in step with the standard item's
 * data.
 */
#include "LibTreeStandardItem.h"

QStandardItem *LibTreeStandardItem::clone() const
{
    auto *copy = new LibTreeStandardItem;
    // The standard item's own data and flags; the children stay behind.
    copy->QStandardItem::operator=(*this);
    // Each field is copied by hand, so a new member must be added here or clones and moved
    // favourites lose it.
    copy->m_isFolder = m_isFolder;
    copy->m_kind = m_kind;
    copy->m_name = m_name;
    copy->m_standardName = m_standardName;
    copy->m_description = m_description;
    copy->m_folderDescription = m_folderDescription;
    copy->m_isFixed = m_isFixed;
    return copy;
}

void LibTreeStandardItem::setName(const QString &name)
{
    // Set before the text: setText signals itemChanged at once, and a handler comparing text with
    // name must already find them equal.
    m_name = name;
    setText(name);
}

LibTreeStandardItem *LibTreeStandardItem::cloneTree() const
{
    auto *copy = static_cast<LibTreeStandardItem *>(clone());
    for (int row = 0; row < rowCount(); ++row) {
        if (LibTreeStandardItem *child = libTreeItem(this->child(row)))
            copy->appendRow(child->cloneTree());
        else if (QStandardItem *plain = this->child(row))
            copy->appendRow(plain->clone());
    }
    return copy;
}

LibTreeStandardItem *libTreeItem(QStandardItem *item) { return dynamic_cast<LibTreeStandardItem *>(item); }
