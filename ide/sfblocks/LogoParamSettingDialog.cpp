#include "LogoParamSettingDialog.h"

#include <QMessageBox>

#include "ILogoSettings.h"
#include "Utils.h"
#include "iLogoFb.h"
#include "ui_LogoParamSettingDialog.h"

LogoParamSettingDialog::LogoParamSettingDialog(QWidget *parent)
    : QDialog(parent), ui(new Ui::LogoParamSettingDialog)
{
    ui->setupUi(this);
}

LogoParamSettingDialog::~LogoParamSettingDialog() { delete ui; }

QLineEdit *LogoParamSettingDialog::nameEdit() const { return ui->lineEdit; }

void LogoParamSettingDialog::setSettingFrame(QWidget *frame)
{
    if (!frame)
        return;
    ui->widget->layout()->addWidget(frame);
    m_frame = frame;
    m_settings = dynamic_cast<ILogoSettings *>(frame);
}

void LogoParamSettingDialog::loadFrom(iLogoFb *block)
{
    m_block = block;
    if (m_settings)
        m_settings->setParamValues(QMap<QString, QString>(block->initValues()));
    m_loadedName = block->instanceName();
    ui->lineEdit->setText(m_loadedName);
}

void LogoParamSettingDialog::saveTo(iLogoFb *block, bool keepName)
{
    QMap<QString, QString> &map = block->initValues();
    if (m_settings) {
        for (const QString &name : map.keys()) {
            const QString v = m_settings->paramValue(name);
            if (!v.isEmpty())
                map[name] = v;
        }
    }
    const QString name = ui->lineEdit->text();
    if (!keepName && name != block->instanceName())
        block->setInstanceName(name);
}

void LogoParamSettingDialog::accept()
{
    const QString name = ui->lineEdit->text();
    if (m_block && name != m_loadedName) {
        QString problem;
        if (!isValidIdentifier(name))
            problem = tr("\"%1\" is not a valid name.").arg(name);
        else if (name.compare(m_loadedName, Qt::CaseInsensitive) != 0 && m_block->isNameTaken(name))
            problem = tr("The name \"%1\" is already used.").arg(name);
        if (!problem.isEmpty()) {
            QMessageBox::warning(this, tr("Warning"), problem);
            return;
        }
    }
    QDialog::accept();
}
