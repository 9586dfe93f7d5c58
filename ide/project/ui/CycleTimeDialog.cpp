/*
 * Splits an IEC duration literal into five edit fields and joins them again on OK. The constructor
 * and accept() list the fields in the same order, which must also be that of the pattern's groups
 * and the units. After a cancel, cycleTime still holds the literal passed in.
 */
#include "CycleTimeDialog.h"

#include "ui_CycleTimeDialog.h"

#include <QRegularExpression>

namespace {
const QRegularExpression &durationPattern()
{
    // Units may be absent but not reordered. In T#100ms the end anchor stops "100m" from being
    // taken as minutes.
    static const QRegularExpression pattern(QStringLiteral(
        "\\AT#(?:(\\d+)d)?(?:(\\d+)h)?(?:(\\d+)m)?(?:(\\d+)s)?(?:(\\d+)ms)?(?:(\\d+(\\.\\d+)?)us)?\\z"));
    return pattern;
}
} // namespace

CycleTimeDialog::CycleTimeDialog(const QString &literal, QWidget *parent)
    : QDialog(parent), cycleTime(literal), ui(new Ui::CycleTimeDialog)
{
    ui->setupUi(this);
    const QRegularExpressionMatch match = durationPattern().match(literal);
    // The fields keep their initial contents when the literal does not parse.
    if (!match.hasMatch())
        return;
    QLineEdit *fields[] = {ui->lineEdit_Day, ui->lineEdit_Hour, ui->lineEdit_Minute, ui->lineEdit_Second,
                           ui->lineEdit_MilliSecond};
    for (int i = 0; i < 5; ++i)
        if (!match.captured(i + 1).isEmpty())
            fields[i]->setText(match.captured(i + 1));
}

CycleTimeDialog::~CycleTimeDialog() { delete ui; }

void CycleTimeDialog::accept()
{
    const QLineEdit *fields[] = {ui->lineEdit_Day, ui->lineEdit_Hour, ui->lineEdit_Minute, ui->lineEdit_Second,
                                 ui->lineEdit_MilliSecond};
    const char *units[] = {"d", "h", "m", "s", "ms"};
    cycleTime = QStringLiteral("T#");
    for (int i = 0; i < 5; ++i) {
        QString text = fields[i]->text();
        text.remove(QRegularExpression(QStringLiteral("\\s")));
        bool ok = false;
        const uint value = text.toUInt(&ok, 10);
        // Blank, zero and non-numeric fields add nothing: 1 hour and 30 minutes give T#1h30m.
        if (ok && value != 0)
            cycleTime += text + QLatin1String(units[i]);
    }
    QDialog::accept();
}
