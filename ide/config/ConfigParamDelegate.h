// Editors of a commissioning table: a combo box of the option names for an enumeration,
// drawn as a combo box in its cell, else a line edit. While a value editor is open its row
// is the model's editing row, which the refresh leaves alone.
#pragma once

#include <QPointer>
#include <QStyledItemDelegate>

class ConfigParamModel;

class ConfigParamDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit ConfigParamDelegate(QObject *view);

    void setParamModel(ConfigParamModel *model);
    ConfigParamModel *paramModel() const { return m_model; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void destroyEditor(QWidget *editor, const QModelIndex &index) const override;

private:
    void setEditingRow(const QModelIndex &index, int row) const;
    QPointer<ConfigParamModel> m_model;
};
