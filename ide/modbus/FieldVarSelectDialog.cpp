/*
 * Lets the user pick one field variable from a list narrowed by typing. setVariables fills a
 * source model whose items carry record pointers, a proxy filters it for the view, and accept
 * follows the current row back to its pointer. Call setVariables before showing the dialog and
 * read selectedRecord once it is accepted. The records are not copied, so they must stay alive
 * while the dialog or its result is in use.
 */
#include "FieldVarSelectDialog.h"

#include "FieldTable.h"
#include "FieldTableModel.h"
#include "foundation/SharedTables.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QVBoxLayout>

FieldVarSelectDialog::FieldVarSelectDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FieldVarSelectDialog"));
    setWindowTitle(QStringLiteral("Choose PLC variable"));
    resize(492, 452);
    auto *outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout_2"));
    auto *inner = new QVBoxLayout;
    inner->setObjectName(QStringLiteral("verticalLayout"));
    auto *filterRow = new QHBoxLayout;
    filterRow->setObjectName(QStringLiteral("horizontalLayout"));
    auto *label = new QLabel(QStringLiteral("Filter:"), this);
    label->setObjectName(QStringLiteral("label"));
    label->setFont(QFont(QStringLiteral("Arial"), 10));
    m_lineEdit = new QLineEdit(this);
    m_lineEdit->setObjectName(QStringLiteral("lineEdit"));
    filterRow->addWidget(label);
    filterRow->addWidget(m_lineEdit);
    inner->addLayout(filterRow);
    m_listView = new QListView(this);
    m_listView->setObjectName(QStringLiteral("listView"));
    inner->addWidget(m_listView);
    outer->addLayout(inner);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    outer->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &FieldVarSelectDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    setTabOrder(m_lineEdit, m_listView);
}

void FieldVarSelectDialog::setVariables(const QList<FieldVariableRecord *> &records, FieldVariableRecord *blank)
{
    if (m_listModel)
        return;
    m_listModel = new QStandardItemModel(this);
    for (FieldVariableRecord *record : records) {
        if (!record)
            continue;
        auto *item = new QStandardItem(FieldTableModel::registerTypeText(*record));
        // The pointer travels as void*, which QVariant holds without a metatype declaration;
        // accept has to cast it back to this same type.
        item->setData(QVariant::fromValue(static_cast<void *>(record)), RecordRole);
        m_listModel->appendRow(item);
    }
    // The blank record belongs to a project's configuration; without one there is nothing to clear with.
    if (blank) {
        auto *clear = new QStandardItem(QStringLiteral("CLEAR"));
        clear->setData(QVariant::fromValue(static_cast<void *>(blank)), RecordRole);
        // CLEAR is an ordinary entry to the filter, so typing text it does not contain hides it
        // too.
        m_listModel->appendRow(clear);
    }
    m_filterModel = new QSortFilterProxyModel(this);
    m_filterModel->setSourceModel(m_listModel);
    m_listView->setModel(m_filterModel);
    // The typed text is matched literally, anywhere in an entry, and by default with regard to
    // case.
    connect(m_lineEdit, &QLineEdit::textChanged, m_filterModel, &QSortFilterProxyModel::setFilterFixedString);
}

void FieldVarSelectDialog::accept()
{
    const QModelIndex current = m_listView->currentIndex();
    if (current.isValid() && m_filterModel) {
        // The view's index counts filtered rows: if only source row 5 matches, it is row 0 here
        // and must be mapped before the source model is asked.
        const QModelIndex source = m_filterModel->mapToSource(current);
        const QVariant data = m_listModel->data(source, RecordRole);
        m_selected = data.canConvert<void *>() ? static_cast<FieldVariableRecord *>(data.value<void *>()) : nullptr;
    }
    // OK with no current entry still accepts and leaves the selection null, whereas CLEAR yields
    // the blank record, which is not null.
    QDialog::accept();
}
