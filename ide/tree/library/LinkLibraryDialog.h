// Asks for a link name and a PLC library file (".poulib") to link.
#pragma once

#include <QDialog>

#include <functional>

namespace Ui {
class LinkLibraryDialog;
}

class LinkLibraryDialog : public QDialog
{
    Q_OBJECT
public:
    // Asks for an existing file: (caption, filter) -> path, empty when cancelled.
    using FileAsker = std::function<QString(const QString &caption, const QString &filter)>;

    explicit LinkLibraryDialog(QWidget *parent = nullptr);
    ~LinkLibraryDialog() override;

    QString linkPath() const { return m_linkPath; }
    QString linkName() const { return m_linkName; }
    // The file dialog, replaced by tests and scripted runs.
    static void setFileAsker(FileAsker asker);

public slots:
    void on_pushButton_clicked();
    void accept() override;

private:
    QString m_linkPath;
    QString m_linkName;
    Ui::LinkLibraryDialog *ui;
};
