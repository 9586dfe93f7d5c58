// The library-link manager as far as the programming page needs it: the list of
// linked user libraries with link and unlink. (The link dialogs replace it.)
#pragma once

#include <QDialog>

class QTableWidget;

class ManagerLibraryDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ManagerLibraryDialog(QWidget *parent = nullptr);
    QTableWidget *table() const { return m_table; }
    // Rows again from the programming page.
    void refresh();
    // Asks for a library file and a name and links it.
    void linkLibrary();
    void unlinkSelected();

private:
    QTableWidget *m_table;
};
