/*
 * Shows the given names in a list that narrows as the user types. The names live in a source
 * model, the view shows a filtering proxy over it, and accept() maps the current row back to fetch
 * the name.
 */
#include "InterruptVarDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QVBoxLayout>

InterruptVarDialog::InterruptVarDialog(const QStringList &names, QWidget *parent)
    : QDialog(parent), m_filter(new QLineEdit), m_list(new QListView), m_model(new QStandardItemModel(this)),
      m_proxy(new QSortFilterProxyModel(this))
{
    setObjectName(QStringLiteral("InterruptVarDialog"));
    setWindowTitle(tr("Interrupt Variable"));
    resize(462, 390);
    // The widgets are created without a parent; this layout belongs to the dialog and makes them
    // its children when they are added.
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    auto *label = new QLabel(tr("filter:"));
    label->setObjectName(QStringLiteral("label"));
    m_filter->setObjectName(QStringLiteral("lineEdit"));
    m_list->setObjectName(QStringLiteral("listView"));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(label);
    layout->addWidget(m_filter);
    layout->addWidget(m_list);
    layout->addWidget(buttons);
    for (const QString &name : names) {
        auto *item = new QStandardItem(name);
        // accept() reads the name from this role, so both places must use the same number.
        item->setData(name, Qt::UserRole + 1);
        m_model->appendRow(item);
    }
    m_proxy->setSourceModel(m_model);
    m_proxy->setFilterCaseSensitivity(Qt::CaseSensitive);
    m_list->setModel(m_proxy);
    // The filter is taken literally and matches anywhere in a name, with case counting. An empty
    // filter shows all names.
    connect(m_filter, &QLineEdit::textChanged, m_proxy, &QSortFilterProxyModel::setFilterFixedString);
    connect(buttons, &QDialogButtonBox::accepted, this, &InterruptVarDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &InterruptVarDialog::reject);
}

void InterruptVarDialog::accept()
{
    const QModelIndex current = m_list->currentIndex();
    // Proxy rows differ from source rows under a filter: the first shown may be the fourth name.
    // Without a current row selectedVariable stays as it was, and the dialog still closes as
    // accepted.
    if (current.isValid())
        selectedVariable = m_proxy->mapToSource(current).data(Qt::UserRole + 1).toString();
    QDialog::accept();
}
