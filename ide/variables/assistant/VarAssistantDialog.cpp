/*
 * Shows the variable tree in a dialog and turns the row a user picks into a dotted path and a
 * type. VarAssistantModel exposes the nodes as a Qt item model, VarAssistantSortModel hides rows
 * by type and name, and the dialog views what is left. A click or a move of the current row is
 * mapped back through the filter to the model, whose selectedPath walks up the parents; the result
 * lands in the two fields that varName and dataType read. Picking and filtering have no effect
 * until setModels has been called.
 */
#include "VarAssistantDialog.h"

#include "GLVarTree.h"
#include "foundation/SharedTables.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QTreeView>
#include <QVBoxLayout>

VarAssistantModel::VarAssistantModel(GLVarTree *tree, QObject *parent) : QAbstractItemModel(parent), m_tree(tree) { }

// Valid only for indexes made by VarAssistantModel, whose internal pointer is the node; an index
// of the filter model must go through mapToSource first.
IGLNode *VarAssistantModel::nodeOf(const QModelIndex &index)
{
    return index.isValid() ? static_cast<IGLNode *>(index.internalPointer()) : nullptr;
}

QModelIndex VarAssistantModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column < 0 || column >= 3)
        return QModelIndex();
    // An invalid parent stands for the root node, which has no index of its own. Only column 0 has
    // children, as is usual for Qt trees, and rowCount follows the same rule.
    IGLNode *parentNode = nullptr;
    if (!parent.isValid())
        parentNode = m_tree ? m_tree->root() : nullptr;
    else if (parent.column() == 0)
        parentNode = nodeOf(parent);
    if (!parentNode || row < 0 || row >= parentNode->childCount())
        return QModelIndex();
    return createIndex(row, column, parentNode->child(row));
}

QModelIndex VarAssistantModel::parent(const QModelIndex &index) const
{
    IGLNode *node = nodeOf(index);
    IGLNode *parentNode = node ? node->parent() : nullptr;
    // The root is never shown, so its direct children report an invalid parent, matching what
    // index and rowCount take as the top level.
    if (!parentNode || !parentNode->parent())
        return QModelIndex();
    return createIndex(parentNode->parent()->indexOf(parentNode), 0, parentNode);
}

int VarAssistantModel::rowCount(const QModelIndex &parent) const
{
    if (!m_tree || !m_tree->root())
        return 0;
    if (!parent.isValid())
        return m_tree->root()->childCount();
    if (parent.column() != 0)
        return 0;
    return nodeOf(parent)->childCount();
}

int VarAssistantModel::columnCount(const QModelIndex &) const { return 3; }

QVariant VarAssistantModel::data(const QModelIndex &index, int role) const
{
    IGLNode *node = nodeOf(index);
    if (!node)
        return QVariant();
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case 0: return node->name();
        case 1: return node->type();
        case 2: return node->description();
        default: return QVariant();
        }
    }
    if (role == Qt::DecorationRole && index.column() == 0)
        return node->icon();
    return QVariant();
}

QVariant VarAssistantModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case 0: return QStringLiteral("Name");
    case 1: return QStringLiteral("Type");
    case 2: return QStringLiteral("Description");
    default: return QVariant();
    }
}

// Builds the path from the picked row upwards, putting each name in front. For Q in the instance
// Timer1 of a program Main marked "Program", it grows from Q to Timer1.Q to Main.Timer1.Q; in a
// plain table it stops at Timer1.Q. An instance or table picked by itself gives an empty path and
// an empty type.
QString VarAssistantModel::selectedPath(const QModelIndex &index)
{
    m_selectedType.clear();
    // The walk starts from column 0, so a click on the type or description of a row gives the same
    // path.
    QModelIndex current = index.sibling(index.row(), 0);
    if (!current.isValid())
        return QString();
    QString path;
    QString type;
    bool first = true;
    bool found = false;
    while (current.isValid()) {
        IGLNode *node = nodeOf(current);
        if (node->nodeType() == IGLNode::VariableKind) {
            type = node->type();
            found = true;
        } else if (node->nodeType() == IGLNode::TableKind) {
            // A table without the mark ends the path and its name stays out; a folder above a
            // program ends it the same way.
            if (static_cast<GLTableNode *>(node)->tableType() != QLatin1String("Program"))
                break;
        } else if (node->nodeType() != IGLNode::InstanceKind) {
            break;
        }
        if (!first)
            path.prepend(QLatin1Char('.'));
        path.prepend(node->name());
        current = current.parent();
        first = false;
    }
    if (!found)
        return QString();
    m_selectedType = type;
    return path;
}

VarAssistantSortModel::VarAssistantSortModel(QObject *parent) : QSortFilterProxyModel(parent) { }

void VarAssistantSortModel::setNameFilter(const QString &text)
{
    m_nameFilter = text;
    invalidateFilter();
}

void VarAssistantSortModel::setDataTypeFilter(const QString &text)
{
    m_dataTypeFilter = text;
    invalidateFilter();
}

bool VarAssistantSortModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (!sourceModel())
        return false;
    IGLNode *node = VarAssistantModel::nodeOf(sourceModel()->index(sourceRow, 0, sourceParent));
    if (!node)
        return false;
    // A node with children passes whatever its type: with BOOL chosen, a timer instance stays so
    // that its BOOL members can be reached. A childless table has an empty type and disappears
    // once a type is chosen. The comparison is exact, letter case included.
    const bool typePasses = m_dataTypeFilter == QLatin1String("All") || node->childCount() > 0
                            || node->type() == m_dataTypeFilter;
    // Tables skip the name test, because Qt by default drops a rejected row with everything below
    // it: typing Sp would hide a table called Globals and the variables in it. The match is a
    // prefix, so Sp finds Speed and speed but not MaxSpeed.
    bool namePasses = true;
    if (!m_nameFilter.isEmpty()
        && (node->nodeType() == IGLNode::VariableKind || node->nodeType() == IGLNode::InstanceKind))
        namePasses = node->name().startsWith(m_nameFilter, Qt::CaseInsensitive);
    return typePasses && namePasses;
}

VarAssistantDialog::VarAssistantDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("VarAssistantDialog"));
    resize(624, 482);
    setWindowTitle(QStringLiteral("Dialog"));
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    m_treeView = new QTreeView(this);
    m_treeView->setObjectName(QStringLiteral("treeView"));
    layout->addWidget(m_treeView);

    auto *selected = new QGroupBox(QStringLiteral("Selected Value"), this);
    selected->setObjectName(QStringLiteral("groupBox_2"));
    auto *selectedGrid = new QGridLayout(selected);
    selectedGrid->setObjectName(QStringLiteral("gridLayout"));
    m_varNameEdit = new QLineEdit(selected);
    m_varNameEdit->setObjectName(QStringLiteral("varNameLineEdit"));
    m_varNameEdit->setEnabled(false);
    m_dataTypeEdit = new QLineEdit(selected);
    m_dataTypeEdit->setObjectName(QStringLiteral("dataTypeLineEdit"));
    m_dataTypeEdit->setEnabled(false);
    selectedGrid->addWidget(new QLabel(QStringLiteral("Var Name:"), selected), 1, 0);
    selectedGrid->addWidget(m_varNameEdit, 1, 1);
    selectedGrid->addWidget(new QLabel(QStringLiteral("Data Type:"), selected), 1, 2);
    selectedGrid->addWidget(m_dataTypeEdit, 1, 3);
    selectedGrid->setColumnStretch(1, 2);
    selectedGrid->setColumnStretch(3, 1);
    layout->addWidget(selected);

    auto *filter = new QGroupBox(QStringLiteral("Filter"), this);
    filter->setObjectName(QStringLiteral("groupBox"));
    auto *filterGrid = new QGridLayout(filter);
    filterGrid->setObjectName(QStringLiteral("gridLayout_2"));
    m_nameFilterEdit = new QLineEdit(filter);
    m_nameFilterEdit->setObjectName(QStringLiteral("varNameFilterLineEdit"));
    m_dataTypeCombo = new QComboBox(filter);
    m_dataTypeCombo->setObjectName(QStringLiteral("comboBox_DataType"));
    m_dataTypeCombo->setMinimumWidth(200);
    filterGrid->addWidget(new QLabel(QStringLiteral("Var Name:"), filter), 0, 0);
    filterGrid->addWidget(m_nameFilterEdit, 0, 1);
    filterGrid->addWidget(new QLabel(QStringLiteral("Data Type:"), filter), 0, 2);
    filterGrid->addWidget(m_dataTypeCombo, 0, 3);
    filterGrid->setColumnStretch(1, 2);
    filterGrid->setColumnStretch(3, 1);
    layout->addWidget(filter);

    m_buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    m_buttonBox->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(m_buttonBox);
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);

    m_treeView->setColumnWidth(0, 300);
    m_treeView->setColumnWidth(1, 240);
    m_dataTypeCombo->addItem(QStringLiteral("All"));
    // The item text is itself the filter value and is compared with a node's type, so it must be
    // spelled as the variables spell theirs.
    for (int index : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 16, 17, 18, 19, 20})
        m_dataTypeCombo->addItem(varTypeNameOf(index));
    m_dataTypeCombo->setCurrentIndex(0);
    // Connected after the list is filled, so filling it calls no slot; setModels reads the current
    // choice itself.
    connect(m_dataTypeCombo, &QComboBox::currentTextChanged, this,
            &VarAssistantDialog::on_comboBox_DataType_currentIndexChanged);
    connect(m_nameFilterEdit, &QLineEdit::textChanged, this, &VarAssistantDialog::on_varNameFilterLineEdit_textChanged);
    connect(m_treeView, &QTreeView::clicked, this, &VarAssistantDialog::on_treeView_clicked);
}

// The filter must not be null and must have the model as its source, since clicks are mapped
// through the one and read from the other. The dialog does not take ownership of either.
void VarAssistantDialog::setModels(VarAssistantSortModel *filter, VarAssistantModel *model)
{
    m_filter = filter;
    m_model = model;
    // Comes before the rest: this call gives the view its columns and a new selection model, on
    // which the expanding, the column widths and the connection below depend.
    m_treeView->setModel(filter);
    m_filter->setDataTypeFilter(m_dataTypeCombo->currentText());
    m_treeView->expandAll();
    m_treeView->setColumnWidth(0, 300);
    m_treeView->setColumnWidth(1, 240);
    // The fields follow the current row, also when the keyboard moves it.
    connect(m_treeView->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) {
                if (current.isValid())
                    on_treeView_clicked(current);
            });
}

void VarAssistantDialog::reset()
{
    // Choosing entry 0 and clearing the name field emit their change signals if the value really
    // changes, and the slots pass that on to the filter.
    m_dataTypeCombo->setCurrentIndex(0);
    m_dataTypeEdit->clear();
    m_nameFilterEdit->clear();
    m_varNameEdit->clear();
    // A rebuilt tree is shown open.
    m_treeView->expandAll();
}

QString VarAssistantDialog::varName() const { return m_varNameEdit->text(); }

QString VarAssistantDialog::dataType() const { return m_dataTypeEdit->text(); }

void VarAssistantDialog::on_comboBox_DataType_currentIndexChanged(const QString &text)
{
    if (!m_filter)
        return;
    m_filter->setDataTypeFilter(text);
    // Rows that the filter lets back in come up collapsed, so the tree is opened again.
    m_treeView->expandAll();
}

void VarAssistantDialog::on_varNameFilterLineEdit_textChanged(const QString &text)
{
    if (!m_filter)
        return;
    m_filter->setNameFilter(text);
    m_treeView->expandAll();
}

void VarAssistantDialog::on_treeView_clicked(const QModelIndex &index)
{
    if (!m_filter || !m_model)
        return;
    // The view's index belongs to the filter model. selectedPath has to run before selectedType,
    // which only returns what that call stored.
    const QModelIndex source = m_filter->mapToSource(index);
    m_varNameEdit->setText(m_model->selectedPath(source));
    m_dataTypeEdit->setText(m_model->selectedType());
}
