// The variable selection dialog: the assistant tree in a three-column view with a
// name-prefix and a data-type filter, and the dotted path and type of the chosen
// variable in two read-only fields.
#pragma once

#include <QAbstractItemModel>
#include <QDialog>
#include <QSortFilterProxyModel>

// Declares the Qt side of picking a variable, three classes stacked on one GLVarTree. The model
// reads the tree it is given, the sort model takes that model as its source, and setModels joins
// both to the dialog. A rebuild of the tree belongs between beginRebuild and endRebuild. The tree
// is only borrowed here, and so are the two models in the dialog, so they have to outlive their
// use.
class GLVarTree;
class IGLNode;
class QComboBox;
class QLineEdit;
class QTreeView;
class QDialogButtonBox;

class VarAssistantModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    explicit VarAssistantModel(GLVarTree *tree, QObject *parent = nullptr);

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Static, so the sort model can call it on the indexes of its source.
    static IGLNode *nodeOf(const QModelIndex &index);
    // The dotted path of the variable at the index; empty for anything else.
    QString selectedPath(const QModelIndex &index);
    // Holds the result of the latest selectedPath call, empty when that found no variable.
    QString selectedType() const { return m_selectedType; }

    // Brackets of a rebuild of the tree.
    void beginRebuild() { beginResetModel(); }
    // The reset makes views drop their indexes, which point straight at nodes that a rebuild
    // deletes.
    void endRebuild() { endResetModel(); }

private:
    GLVarTree *m_tree;
    QString m_selectedType;
};

// Hides the rows that fail the type or name test. Its source has to be a VarAssistantModel,
// because the node is read from the index's internal pointer.
class VarAssistantSortModel : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit VarAssistantSortModel(QObject *parent = nullptr);
    void setNameFilter(const QString &text);
    void setDataTypeFilter(const QString &text);
    QString nameFilter() const { return m_nameFilter; }
    QString dataTypeFilter() const { return m_dataTypeFilter; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    // "All" turns the type test off; it is compared as text and must stay equal to the first entry
    // of the dialog's combo box.
    QString m_dataTypeFilter = QStringLiteral("All");
    QString m_nameFilter;
};

class VarAssistantDialog : public QDialog
{
    Q_OBJECT
public:
    explicit VarAssistantDialog(QWidget *parent = nullptr);
    void setModels(VarAssistantSortModel *filter, VarAssistantModel *model);
    void reset();
    QString varName() const;
    QString dataType() const;

    QTreeView *treeView() const { return m_treeView; }
    QComboBox *dataTypeCombo() const { return m_dataTypeCombo; }
    QLineEdit *nameFilterEdit() const { return m_nameFilterEdit; }

public slots:
    void on_comboBox_DataType_currentIndexChanged(const QString &text);
    void on_varNameFilterLineEdit_textChanged(const QString &text);
    void on_treeView_clicked(const QModelIndex &index);

private:
    QTreeView *m_treeView;
    QLineEdit *m_varNameEdit;
    QLineEdit *m_dataTypeEdit;
    QLineEdit *m_nameFilterEdit;
    QComboBox *m_dataTypeCombo;
    QDialogButtonBox *m_buttonBox;
    // Null until setModels; the slots return early while it is.
    VarAssistantSortModel *m_filter = nullptr;
    VarAssistantModel *m_model = nullptr;
};
