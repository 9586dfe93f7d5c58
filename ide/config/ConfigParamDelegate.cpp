/*
 * Edits table cells, using a combo box where the model offers options and Qt's standard editor
 * elsewhere. Around each edit in the value column it tells the model which row is being edited:
 * createEditor sets the row, and setModelData and destroyEditor reset it to -1. Whether a cell has
 * options is asked of the model each time, so painting and editing follow the same test.
 */
#include "ConfigParamDelegate.h"

#include "ConfigParamModel.h"

#include <QApplication>
#include <QComboBox>
#include <QPainter>

namespace {
using Options = QList<QPair<int, QString>>;
bool hasOptions(const QModelIndex &index) { return !index.data(ConfigParamModel::OptionsRole).isNull(); }
} // namespace

ConfigParamDelegate::ConfigParamDelegate(QObject *view) : QStyledItemDelegate(view) { }

void ConfigParamDelegate::setParamModel(ConfigParamModel *model)
{
    // The old model is told that no row is being edited before it is let go, as later calls may
    // reach only the new one.
    if (m_model && m_model != model)
        m_model->setEditingRow(-1);
    m_model = model;
}

void ConfigParamDelegate::setEditingRow(const QModelIndex &index, int row) const
{
    if (index.column() != ConfigParamModel::ValueColumn)
        return;
    // An index hands out its model as const, while marking the row changes it. If the index
    // belongs to another kind of model, the one set by setParamModel is used.
    auto *model = qobject_cast<ConfigParamModel *>(const_cast<QAbstractItemModel *>(index.model()));
    if (!model)
        model = m_model;
    if (model)
        model->setEditingRow(row);
}

void ConfigParamDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (hasOptions(index)) {
        QStyleOptionComboBox box;
        box.rect = option.rect;
        box.currentText = index.data(Qt::DisplayRole).toString();
        box.state = option.state;
        // The frame is drawn first so that the text of the base class lands on top of it.
        QApplication::style()->drawComplexControl(QStyle::CC_ComboBox, &box, painter);
    }
    QStyledItemDelegate::paint(painter, option, index);
}

QWidget *ConfigParamDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                           const QModelIndex &index) const
{
    setEditingRow(index, index.row());
    const QVariant options = index.data(ConfigParamModel::OptionsRole);
    if (options.isNull())
        return QStyledItemDelegate::createEditor(parent, option, index);
    auto *box = new QComboBox(parent);
    // The list must hold exactly the Options type; a variant of another type would convert to an
    // empty list and an empty box.
    for (const auto &o : options.value<Options>())
        box->addItem(o.second);
    return box;
}

void ConfigParamDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *box = qobject_cast<QComboBox *>(editor);
    if (!box || !hasOptions(index)) {
        QStyledItemDelegate::setEditorData(editor, index);
        return;
    }
    // Text that matches no option gives -1, which leaves the box without a selection instead of
    // suggesting the first entry.
    box->setCurrentIndex(box->findText(index.data(Qt::EditRole).toString(), Qt::MatchExactly | Qt::MatchCaseSensitive));
}

void ConfigParamDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    auto *box = qobject_cast<QComboBox *>(editor);
    if (box && hasOptions(index))
        model->setData(index, box->currentText(), Qt::EditRole);
    else
        QStyledItemDelegate::setModelData(editor, model, index);
    // The mark is lifted only after the value has been handed to the model.
    setEditingRow(index, -1);
}

void ConfigParamDelegate::destroyEditor(QWidget *editor, const QModelIndex &index) const
{
    QStyledItemDelegate::destroyEditor(editor, index);
    // Covers edits that end without a commit, such as a cancelled one, where setModelData is not
    // called. After a commit it merely repeats the reset.
    setEditingRow(index, -1);
}
