/*
 * Gives cells whose model supplies a list of options a combo box, and leaves the rest to the
 * standard delegate. The model's OptionsRole decides this anew in each method, so painting,
 * creating, filling and reading back an editor follow the same test.
 */
#include "ConfigSectionDelegate.h"

#include "ConfigSectionModel.h"

#include <QApplication>
#include <QComboBox>
#include <QPainter>

namespace {
using Options = QList<QPair<int, QString>>;
bool hasOptions(const QModelIndex &index) { return !index.data(ConfigSectionModel::OptionsRole).isNull(); }
} // namespace

void ConfigSectionDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (hasOptions(index)) {
        QStyleOptionComboBox box;
        box.rect = option.rect;
        box.currentText = index.data(Qt::DisplayRole).toString();
        box.state = option.state;
        // Draws only the frame and arrow; the call to the base class below puts the cell's text
        // over them.
        QApplication::style()->drawComplexControl(QStyle::CC_ComboBox, &box, painter);
    }
    QStyledItemDelegate::paint(painter, option, index);
}

QWidget *ConfigSectionDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                             const QModelIndex &index) const
{
    const QVariant options = index.data(ConfigSectionModel::OptionsRole);
    if (options.isNull())
        return QStyledItemDelegate::createEditor(parent, option, index);
    auto *box = new QComboBox(parent);
    // The blank first entry lets the user choose an empty text. It also shifts the options by one,
    // so a box index is not an option index.
    box->addItem(QString());
    for (const auto &o : options.value<Options>())
        box->addItem(o.second);
    return box;
}

void ConfigSectionDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *box = qobject_cast<QComboBox *>(editor);
    if (!hasOptions(index) || !box) {
        QStyledItemDelegate::setEditorData(editor, index);
        return;
    }
    // A text that matches no option gives -1, which leaves the box without a selection.
    box->setCurrentIndex(box->findText(index.data(Qt::EditRole).toString(), Qt::MatchExactly | Qt::MatchCaseSensitive));
}

void ConfigSectionDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    auto *box = qobject_cast<QComboBox *>(editor);
    if (!hasOptions(index) || !box) {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    // The option's text is passed on, not its number, so the model has to accept the text.
    model->setData(index, box->currentText(), Qt::EditRole);
}

void ConfigSectionDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                                 const QModelIndex &index) const
{
    QStyledItemDelegate::updateEditorGeometry(editor, option, index);
}
