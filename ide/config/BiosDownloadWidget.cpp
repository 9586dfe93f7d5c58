/*
 * Lets the user pick a firmware file and hands it to the services for download once it has passed
 * its checks. Choosing only stores the path; the file is opened and examined when the download is
 * clicked, in the order existence, readability, length, identification and the user's consent.
 * Each failed check warns and ends the attempt. Without services the page still shows, but has no
 * version and downloads nothing.
 */
#include "BiosDownloadWidget.h"

#include "FirmwareServices.h"
#include "foundation/UserPrompts.h"
#include "ui_BiosDownloadWidget.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

FirmwareServices::~FirmwareServices() = default;

namespace {
// In a file of 200 bytes the trailer starts at byte 92 and the identification at byte 146, which
// leaves at most 54 bytes for the text.
constexpr int trailerSize = 108;
constexpr int identificationOffset = 54;
} // namespace

BiosDownloadWidget::BiosDownloadWidget(FirmwareServices *services, bool downloadEnabled, QWidget *parent)
    : QWidget(parent), ui(new Ui::BiosDownloadWidget), m_services(services)
{
    ui->setupUi(this);
    ui->pushButton_download->setEnabled(downloadEnabled);
    ui->progressBar->setAlignment(Qt::AlignCenter);
    refreshFirmwareVersion();
}

BiosDownloadWidget::~BiosDownloadWidget() { delete ui; }

void BiosDownloadWidget::setDownloadEnabled(bool enabled) { ui->pushButton_download->setEnabled(enabled); }

void BiosDownloadWidget::refreshFirmwareVersion()
{
    ui->lineEdit_firmware->setText(m_services ? m_services->firmwareVersion() : QString());
}

void BiosDownloadWidget::setProgress(float percent, bool ok)
{
    // A failure paints the bar's chunk red; an empty style sheet brings the normal look back with
    // the next good report.
    ui->progressBar->setStyleSheet(ok ? QString() : QStringLiteral("QProgressBar {}QProgressBar::chunk {background-color:red;}"));
    ui->progressBar->setAlignment(Qt::AlignCenter);
    // The fraction is cut off and not rounded, so 99.9 shows as 99.
    ui->progressBar->setValue(int(percent));
}

QString BiosDownloadWidget::identification(const QByteArray &file)
{
    if (file.size() < trailerSize)
        return QString();
    QByteArray text = file.right(identificationOffset);
    // A text that fills all 54 bytes has no NUL and is taken whole.
    const int nul = text.indexOf('\0');
    if (nul >= 0)
        text.truncate(nul);
    return QString::fromUtf8(text.constData(), text.size()); // empty, not null, for an empty text
}

void BiosDownloadWidget::on_pushButton_openFile_clicked()
{
    const QString caption = tr("Select the download file");
    const QString folder = QCoreApplication::applicationDirPath();
    const QString filter = QStringLiteral("Bin files(*.bin)");
    m_path = prompts().openFileName(nullptr, caption, folder, filter);
    if (!m_path.isEmpty()) {
        ui->lineEdit_BiosDownloadFile->clear();
        ui->lineEdit_BiosDownloadFile->setText(m_path);
    }
}

UserPrompts &BiosDownloadWidget::prompts() const
{
    return handedPrompts(m_services ? m_services->prompts() : nullptr, "The firmware download page");
}

void BiosDownloadWidget::warn(const QString &text) { prompts().warning(nullptr, QStringLiteral("warning!"), text); }

void BiosDownloadWidget::on_pushButton_download_clicked()
{
    if (m_path.isEmpty() || !m_services)
        return;
    if (!QFileInfo::exists(m_path)) {
        warn(tr("The file does not exist."));
        return;
    }
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) {
        warn(QLatin1Char('"') + m_path + QStringLiteral("\" file open failed."));
        return;
    }
    const QByteArray bytes = file.readAll();
    // The same limit as in identification(), tested first so that a short file is reported as a
    // wrong format and not as a mismatch.
    if (bytes.size() < trailerSize) {
        warn(tr("The file data format is incorrect."));
        return;
    }
    const QString fileType = identification(bytes);
    const QString modelType = m_services->connectedFirmwareType();
    // An empty identification on either side matches nothing.
    if (fileType.isEmpty() || modelType.isEmpty() || fileType != modelType) {
        warn(tr("Detected firmware mismatch,unable to download."));
        return;
    }
    // "No" is the default button, and any answer but "Yes" ends here without a download.
    if (prompts().question(nullptr, QStringLiteral("warning!"),
            tr("Download firmware \"%1\" to the controller?").arg(QFileInfo(m_path).fileName()),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        != QMessageBox::Yes)
        return;
    // The services get the path, not the bytes read above; those served only the checks.
    m_services->downloadFirmware(m_path);
}
