// The chooser behind the "..." button of a table's type field: the elementary
// types and the function blocks of the block store, with category and name filters;
// a STRING takes the length given beside them.
#pragma once

#include <QAbstractTableModel>
#include <QDialog>
#include <QMultiMap>

#include "ui_VarTypeAssistantDialog.h"

class UserPrompts;
class VariableNameEnvironment;

// Type name -> category text, in name order; a name may occur once per category.
using TypeCategoryMap = QMultiMap<QString, QString>;

class VarDataTypeInputAssitantModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    void setTypeMap(const TypeCategoryMap &map);

private:
    QList<QPair<QString, QString>> m_entries;
};

class VarTypeAssistantDialog : public QDialog
{
    Q_OBJECT
public:
    // The function blocks offered are those of the names given; a length refused is told
    // through the prompts.
    explicit VarTypeAssistantDialog(QWidget *parent = nullptr, const VariableNameEnvironment *names = nullptr,
                                    UserPrompts *prompts = nullptr);
    QString selectedType() const { return m_selectedType; }
    Ui::VarTypeAssistantDialog &form() { return m_ui; }
    VarDataTypeInputAssitantModel *model() const { return m_model; }

public slots:
    void accept() override;
    void on_pushButton_CheckAll_clicked();
    void on_pushButton_CheckNone_clicked();
    void on_checkBox_basic_stateChanged();
    void on_checkBox_FB_stateChanged();
    void on_pushButton_NameFilter_clicked();

private:
    void refreshList();

    Ui::VarTypeAssistantDialog m_ui;
    TypeCategoryMap m_functionBlocks;
    TypeCategoryMap m_basicTypes;
    TypeCategoryMap m_shown;
    VarDataTypeInputAssitantModel *m_model = nullptr;
    QString m_selectedType;
    UserPrompts *m_prompts;
};
