/*
 * Passes the state of one project's transfers on to the shared progress frame or, for file type 2,
 * to the application manager's pages. Showing and hiding also keep a flag here, which the
 * destructor reads so that it closes the frame only if this object opened it.
 */
#include "TransferProgress.h"

#include "AppManager.h"
#include "ProgressFrame.h"
#include "ProjectPages.h"

TransferProgress::TransferProgress(AppManager *appManager, QObject *parent) : QObject(parent), m_appManager(appManager)
{ }

TransferProgress::~TransferProgress()
{
    if (m_showsProgress)
        hideTransferProgress();
}

QString TransferProgress::title(bool download, int fileType)
{
    // The empty first entry lets file types 1 to 4 index the array directly.
    static const char *const what[] = {"", "program...", "firmware...", "parameter configuration...", "project..."};
    const QString kind = fileType >= 1 && fileType <= 4 ? QLatin1String(what[fileType]) : QString();
    return (download ? tr("Download ") : tr("Upload ")) + kind;
}

void TransferProgress::showTransferProgress(bool download, int fileType)
{
    ProgressFrame *frame = ProgressFrame::instance();
    // Title and bar are reset before the frame is shown, so it does not appear with the previous
    // transfer's values.
    frame->setTitle(title(download, fileType));
    frame->setValue(0, true);
    frame->show();
    m_showsProgress = true;
}

void TransferProgress::hideTransferProgress()
{
    ProgressFrame::instance()->hide();
    m_showsProgress = false;
}

void TransferProgress::setDownloadFileProgress(int fielType, float progress, bool isOk)
{
    if (fielType == 2) {
        if (m_appManager)
            m_appManager->pages()->setDeviceDownloadProgress(progress, isOk);
        return;
    }
    ProgressFrame::instance()->setValue(int(progress), isOk);
}
