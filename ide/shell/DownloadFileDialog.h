// Before every download: whether it carries the project archive, sets the
// controller clock, and runs the program after loading. The choices are
// remembered in the settings store.
#pragma once

#include <QDialog>

namespace Ui {
class DownloadFileDialog;
}
class AppSettings;

class DownloadFileDialog : public QDialog
{
    Q_OBJECT
public:
    // store: the settings store to use (the process-wide one when null).
    explicit DownloadFileDialog(QWidget *parent = nullptr, AppSettings *store = nullptr);
    ~DownloadFileDialog() override;

    bool isDownloadProject() const;
    bool isTimeSync() const;
    bool isRunAfterLoading() const;

public slots:
    void accept() override;

private:
    Ui::DownloadFileDialog *ui;
    AppSettings *m_store;
};
