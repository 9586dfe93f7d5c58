/*
 * Shows three check boxes filled from the settings store and writes them back only on acceptance,
 * so cancelling leaves the remembered choices untouched. The getters read the boxes themselves, so
 * a caller can ask them after exec() for as long as the dialog object lives.
 */
#include "DownloadFileDialog.h"

#include "foundation/AppSettings.h"
#include "ui_DownloadFileDialog.h"

#include <QPushButton>

DownloadFileDialog::DownloadFileDialog(QWidget *parent, AppSettings *store)
    : QDialog(parent), ui(new Ui::DownloadFileDialog), m_store(store ? store : AppSettings::instance())
{
    ui->setupUi(this);
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &DownloadFileDialog::accept);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &DownloadFileDialog::reject);
    ui->checkBox_downloadPrjToPlc->setChecked(m_store->getDownloadProject());
    ui->checkBox_TimeSyn->setChecked(m_store->getPlcTimeSync());
    ui->checkBox_runAfterLoading->setChecked(m_store->getPlcRestartStatus());
}

DownloadFileDialog::~DownloadFileDialog() { delete ui; }

bool DownloadFileDialog::isDownloadProject() const { return ui->checkBox_downloadPrjToPlc->isChecked(); }

bool DownloadFileDialog::isTimeSync() const { return ui->checkBox_TimeSyn->isChecked(); }

bool DownloadFileDialog::isRunAfterLoading() const { return ui->checkBox_runAfterLoading->isChecked(); }

void DownloadFileDialog::accept()
{
    // Stored before the base class closes the dialog, so the settings are already current when
    // exec() returns or a slot on accepted() runs.
    m_store->setDownloadProject(isDownloadProject());
    m_store->setPlcTimeSync(isTimeSync());
    m_store->setPlcRestartStatus(isRunAfterLoading());
    QDialog::accept();
}
