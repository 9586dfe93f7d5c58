// The shared progress window for this project's transfers to and from the
// controller: titled by direction and file, its bar fed by the link's
// progress, and hidden when the project goes during a transfer. A firmware
// file's progress goes to the application manager instead.
#pragma once

#include <QObject>
#include <QPointer>

class AppManager;

class TransferProgress : public QObject
{
    Q_OBJECT
public:
    explicit TransferProgress(AppManager *appManager, QObject *parent = nullptr);
    // The window is the program's, the transfer this project's: it does not stay behind.
    ~TransferProgress() override;

    // "Download " or "Upload " and what file type 1 to 4 is; nothing for other types.
    static QString title(bool download, int fileType);
    // The window is shown for this project's transfer.
    bool isShown() const { return m_showsProgress; }

public slots:
    void showTransferProgress(bool download, int fileType);
    void hideTransferProgress();
    void setDownloadFileProgress(int fielType, float progress, bool isOk);

private:
    QPointer<AppManager> m_appManager;
    bool m_showsProgress = false;
};
