/*
 * Picks the cell editor by column: a line edit completing global variable names, a combo box of
 * options, or the base class's editor for the rest. The option column also has its own way of
 * writing back.
 */
#include "IOMappingDelegate.h"

#include "IOMappingModel.h"
#include "IoMapping.h"
#include "IoMappingServices.h"
#include "foundation/Utils.h"

#include <QComboBox>
#include <QLineEdit>

QWidget *IOMappingDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                         const QModelIndex &index) const
{
    if (!index.isValid())
        return nullptr;
    if (index.column() == IOMappingModel::VariableColumn) {
        QStringList names;
        const auto *model = qobject_cast<const IOMappingModel *>(index.model());
        // Without services, or with another kind of model, the names stay empty and the line edit
        // still opens, just without suggestions.
        if (model && model->mapping()->services())
            names = model->mapping()->services()->globalVariableNames();
        return createCompleterLineEdit(names, parent);
    }
    if (index.column() == IOMappingModel::OptionColumn) {
        const QStringList options = index.data(Qt::EditRole).toStringList();
        // No editor means that the cell of a channel without options does not open.
        if (options.isEmpty())
            return nullptr;
        auto *box = new QComboBox(parent);
        box->addItems(options);
        return box;
    }
    return QStyledItemDelegate::createEditor(parent, option, index);
}

void IOMappingDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (index.column() == IOMappingModel::OptionColumn) {
        // Only the chosen text is written, although reading the same role yields the whole list of
        // options.
        if (auto *box = qobject_cast<QComboBox *>(editor))
            model->setData(index, box->currentText(), Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}
