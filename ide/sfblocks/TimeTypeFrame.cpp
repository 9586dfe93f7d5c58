/*
 * Converts between time text and four spin boxes. setValue adds the parts up to one count of
 * milliseconds, capped at maxMs, and showMs spreads it over the fields; value joins the fields
 * again, as in "T#0h1m30s0ms".
 */
#include "TimeTypeFrame.h"

#include <QRegularExpression>

#include "ui_TimeTypeFrame.h"

TimeTypeFrame::TimeTypeFrame(QWidget *parent) : QFrame(parent), ui(new Ui::TimeTypeFrame)
{
    ui->setupUi(this);
}

TimeTypeFrame::~TimeTypeFrame() { delete ui; }

void TimeTypeFrame::setValue(const QString &text)
{
    // The whole text must match, with the parts in this order and a fraction only on the
    // milliseconds. Other text changes nothing.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QStringLiteral("T#(?:(\\d+)d)?(?:(\\d+)h)?(?:(\\d+)m)?(?:(\\d+)s)?(?:(\\d+(\\.\\d+)?)ms)?")));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return;
    // a part the text leaves out keeps its field; long digit runs only make the sum larger
    auto part = [&m](int group, qint64 current) {
        const QString t = m.captured(group);
        if (t.isEmpty())
            return current;
        bool ok = false;
        const qint64 v = t.left(12).toLongLong(&ok);
        // More than 12 digits count as maxMs, so the conversion cannot overflow.
        return ok && t.size() <= 12 ? v : maxMs;
    };
    // Days have no field, so a missing part is 0; "T#1d2h" shows as 26 hours.
    const qint64 days = part(1, 0);
    const qint64 h = part(2, ui->spinBox_h->value());
    const qint64 min = part(3, ui->spinBox_m->value());
    const qint64 s = part(4, ui->spinBox_s->value());
    qint64 ms = ui->spinBox_ms->value();
    if (!m.captured(5).isEmpty()) {
        const double v = m.captured(5).toDouble();
        // The fraction is cut off: 12.7 ms becomes 12.
        ms = v < double(maxMs) ? qint64(v) : maxMs;
    }
    // Bounding each part first keeps the sum below within 64 bits.
    if (days > maxMs || h > maxMs || min > maxMs || s > maxMs) {
        showMs(maxMs);
        return;
    }
    showMs(qMin(((days * 24 + h) * 60 + min) * 60000 + s * 1000 + ms, maxMs));
}

void TimeTypeFrame::showMs(qint64 ms)
{
    ui->spinBox_ms->setValue(int(ms % 1000));
    ui->spinBox_s->setValue(int(ms / 1000 % 60));
    ui->spinBox_m->setValue(int(ms / 60000 % 60));
    // Hours are not reduced further; the cap in setValue keeps them at 99 or less.
    ui->spinBox_h->setValue(int(ms / 3600000));
}

QString TimeTypeFrame::value() const
{
    auto field = [](const QSpinBox *box, const char *unit) {
        const QString t = box->text();
        return (t.isEmpty() ? QStringLiteral("0") : t) + QLatin1String(unit);
    };
    return QStringLiteral("T#") + field(ui->spinBox_h, "h") + field(ui->spinBox_m, "m") + field(ui->spinBox_s, "s")
        + field(ui->spinBox_ms, "ms");
}

void TimeTypeFrame::restoreDefault()
{
    // Zeroed first, because setValue keeps the fields that the default text leaves out.
    showMs(0);
    if (!defaultValue().isEmpty())
        setValue(defaultValue());
}
