#include "StringListItemDelegate.h"

#include "DisplayStringListComponent.h"
#include "hmi/HmiDialogs.h"
#include "foundation/SharedTables.h"
#include "foundation/Utils.h"
#include "hmi/VisiablePropertyDialog.h"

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
    connect(button, &QPushButton::clicked, edit, [this, edit, row] { chooseVisibility(edit, row); });
    return edit;
}

void StringListItemDelegate::chooseVisibility(QWidget *editor, int row) const
{
    auto *edit = qobject_cast<QLineEdit *>(editor);
    VisiablePropertyDialog dialog(displayVarTypeIndexes, {QStringLiteral("TRUE"), QStringLiteral("Variable")});
    if (runHmiDialog(&dialog) == QDialog::Accepted) {
        if (dialog.visibleValue().compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0) {
            if (edit)
                edit->setText(QStringLiteral("TRUE"));
            m_list->setVisibleFlagAt(true, row);
        } else {
            QString name = dialog.selectedVariable();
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
    if (text == current || text.isEmpty())
        return;
    model->setData(index, text, Qt::EditRole);
}
