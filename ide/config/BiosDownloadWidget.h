// The firmware page: a firmware file is checked against the connected controller's
// identification in its trailer and, after a question, sent as a firmware download.
#pragma once

#include <QWidget>

class FirmwareServices;
class UserPrompts;
namespace Ui {
class BiosDownloadWidget;
}

class BiosDownloadWidget : public QWidget
{
    Q_OBJECT
public:
    BiosDownloadWidget(FirmwareServices *services, bool downloadEnabled, QWidget *parent = nullptr);
    ~BiosDownloadWidget() override;

    void setDownloadEnabled(bool enabled);
    void refreshFirmwareVersion();
    void setProgress(float percent, bool ok);
    Ui::BiosDownloadWidget *form() const { return ui; }

    // The identification text of a firmware file: from 54 bytes before its end up to the
    // first NUL; null when the file is shorter than its 108-byte trailer.
    static QString identification(const QByteArray &file);

private slots:
    void on_pushButton_openFile_clicked();
    void on_pushButton_download_clicked();

private:
    UserPrompts &prompts() const;
    void warn(const QString &text);

    Ui::BiosDownloadWidget *ui;
    FirmwareServices *m_services;
    QString m_path;
};
