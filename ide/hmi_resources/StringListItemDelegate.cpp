/*
 * Column 1 of the table is edited in a line edit with a trailing button, the other columns in the
 * stock editor. The button runs the host's visibility chooser, which sets the visible flag on the
 * list at once but puts the text only into the editor. The text reaches the model later, through
 * setModelData, when the view commits the editor.
 */
#include "StringListItemDelegate.h"

#include "DisplayResourceHost.h"
#include "DisplayStringListComponent.h"
#include "foundation/SharedTables.h"
#include "foundation/Utils.h"
#include "TrailingButton.h"

#include <QLineEdit>
#include <QPushButton>
#include <QWidgetAction>

StringListItemDelegate::StringListItemDelegate(DisplayStringListComponent *list) : m_list(list) { }

QWidget *StringListItemDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                              const QModelIndex &index) const
{
    if (index.column() != 1)
        return QStyledItemDelegate::createEditor(parent, option, index);
    auto *edit = new QLineEdit(parent);
    QPushButton *button = addTrailingButton(edit);
    const int row = index.row();
    // The line edit is the context object, so the connection ends with the editor. The row is
    // copied because a QModelIndex is not meant to be kept beyond the call.
    connect(button, &QPushButton::clicked, edit, [this, edit, row] { chooseVisibility(edit, row); });
    return edit;
}

void StringListItemDelegate::chooseVisibility(QWidget *editor, int row) const
{
    auto *edit = qobject_cast<QLineEdit *>(editor);
    QString choice;
    QString variable;
    // When the chooser returns false, text and flag stay as they were and the editor just gets the
    // focus back.
    if (m_list->host()->chooseVisibility(displayVarTypeIndexes, {QStringLiteral("TRUE"), QStringLiteral("Variable")},
                                         &choice, &variable)) {
        if (choice.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0) {
            if (edit)
                edit->setText(QStringLiteral("TRUE"));
            m_list->setVisibleFlagAt(true, row);
        } else {
            QString name = variable;
            // A name for which stripAllWhitespace returns false changes neither the flag nor the
            // text.
            if (!stripAllWhitespace(name)) {
                m_list->setVisibleFlagAt(false, row);
                if (edit)
                    edit->setText(name);
            }
        }
    }
    if (edit)
        edit->setFocus();
}

void StringListItemDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (index.column() == 1 && index.isValid()) {
        if (auto *edit = qobject_cast<QLineEdit *>(editor)) {
            edit->setText(index.data(Qt::EditRole).toString());
            return;
        }
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void StringListItemDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    auto *edit = qobject_cast<QLineEdit *>(editor);
    if (!edit)
        return;
    const QString current = index.data(Qt::DisplayRole).toString();
    const QString text = edit->text();
    // Empty text is dropped here, so clearing a cell keeps its old value; unchanged text is not
    // written again.
    if (text == current || text.isEmpty())
        return;
    model->setData(index, text, Qt::EditRole);
}
