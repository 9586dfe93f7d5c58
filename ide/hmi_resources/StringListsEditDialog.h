// The modal editor of a string list's entries. Cancel gives back the entries
// and the font the list had when the dialog opened.
#pragma once

#include "StringListSnapshot.h"

#include <QDialog>

class StringListItemDelegate;
class StringListTableModel;
class StringListTableView;
class QDialogButtonBox;

class StringListsEditDialog : public QDialog
{
    Q_OBJECT
public:
    StringListsEditDialog(StringListTableModel *model, StringListItemDelegate *delegate, QWidget *parent = nullptr);

    StringListTableView *tableView() const { return m_table; }
    QDialogButtonBox *buttonBox() const { return m_buttons; }

public slots:
    void accept() override;
    void reject() override;

private:
    StringListTableModel *m_model;
    StringListTableView *m_table;
    QDialogButtonBox *m_buttons;
    QList<StringListEntry> m_entries;
    int m_fontType;
};
