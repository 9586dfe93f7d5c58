/*
 * Edits reach the live list while the dialog is open. The constructor therefore copies entries and
 * font type first; reject writes the copies back, and accept leaves the list as edited.
 */
#include "StringListsEditDialog.h"

#include "DisplayStringListComponent.h"
#include "StringListItemDelegate.h"
#include "StringListTableModel.h"
#include "StringListTableView.h"

#include <QDialogButtonBox>
#include <QVBoxLayout>

StringListsEditDialog::StringListsEditDialog(StringListTableModel *model, StringListItemDelegate *delegate,
                                             QWidget *parent)
    : QDialog(parent), m_model(model), m_entries(model->list()->entries()), m_fontType(model->list()->fontType())
{
    setObjectName(QStringLiteral("StringListsEditDialog"));
    resize(472, 408);
    setWindowTitle(tr("String List Edit"));
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    m_table = new StringListTableView(this);
    m_table->setObjectName(QStringLiteral("tableView"));
    layout->addWidget(m_table);
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    m_buttons->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(m_buttons);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &StringListsEditDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &StringListsEditDialog::reject);
    QMetaObject::connectSlotsByName(this);
    m_table->setModel(model);
    // The view takes ownership of neither the model nor the delegate, so both must outlive its use
    // of them.
    m_table->setItemDelegate(delegate);
}

void StringListsEditDialog::accept() { QDialog::accept(); }

// Escape and the window's close button come here too, since QDialog turns both into reject().
void StringListsEditDialog::reject()
{
    // Cancel takes the edits back.
    m_model->beginReset();
    // This goes past setData and may change the number of rows, so the reset around it makes the
    // views read everything again.
    m_model->list()->setEntries(m_entries);
    m_model->list()->setFontType(m_fontType);
    m_model->endReset();
    QDialog::reject();
}
