/*
 * Takes the stored preferences into a form and gives them back through getters. accept() checks
 * both numbers before it stores either, so a refused entry leaves the old pair and keeps the
 * dialog open with a message.
 */
#include "SetDataFormatDialog.h"

#include "ui_SetDataFormatDialog.h"

#include <QIntValidator>

SetDataFormatDialog::SetDataFormatDialog(int decimals, int refreshTime, const QString &separator, QWidget *parent)
    : QDialog(parent), ui(new Ui::SetDataFormatDialog), m_decimals(clampDecimals(decimals)), m_refreshTime(refreshTime)
{
    ui->setupUi(this);
    // A number text is made with this many digits: more than 20 serves no REAL value.
    ui->lineEdit_liveDebugFormat->setValidator(new QIntValidator(1, MaxDecimals, this));
    ui->lineEdit_refershCycleTime->setValidator(new QIntValidator(50, 2147483647, this));
    ui->lineEdit_liveDebugFormat->setText(QString::number(m_decimals));
    ui->lineEdit_refershCycleTime->setText(QString::number(m_refreshTime));
    // Any other separator leaves the form's own choice of button.
    if (separator == QLatin1String(";"))
        ui->radioButton_Semicolons->setChecked(true);
}

SetDataFormatDialog::~SetDataFormatDialog() { delete ui; }

// For example, 25 becomes 20 and 0 becomes 1.
int SetDataFormatDialog::clampDecimals(int decimals) { return qBound(1, decimals, MaxDecimals); }

// Read from the button at each call, not stored by accept(), so the form must still exist.
QString SetDataFormatDialog::getSeparator() const
{
    return ui->radioButton_Semicolons->isChecked() ? QStringLiteral(";") : QStringLiteral(",");
}

void SetDataFormatDialog::accept()
{
    ui->label_errorInfo->setStyleSheet(QStringLiteral("QLabel{ color:red;}"));
    // The validator lets an unfinished entry such as an empty field stand, so the ranges are
    // checked again here; toInt() gives 0 for it, which the first test refuses.
    const int decimals = ui->lineEdit_liveDebugFormat->text().toInt();
    if (decimals < 1) {
        ui->label_errorInfo->setText(tr("Please enter a number greater than 0."));
        return;
    }
    if (decimals > MaxDecimals) {
        ui->label_errorInfo->setText(tr("Please enter a number not greater than 20."));
        return;
    }
    const int refresh = ui->lineEdit_refershCycleTime->text().toInt();
    if (refresh < 50) {
        ui->label_errorInfo->setText(tr("The refersh rate cannot be less than 50 ms."));
        return;
    }
    m_decimals = decimals;
    m_refreshTime = refresh;
    QDialog::accept();
}
