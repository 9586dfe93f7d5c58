/*
 * Translates a printf-like format string into the state of check boxes and edits, and back again.
 * The constructor chooses the page and options by data type, then readBack() ticks the boxes that
 * match the given format. Each tick fires a stateChanged slot that enables or disables the options
 * it conflicts with. On accept() the enabled and ticked boxes are turned into a new m_format, and
 * m_formatType is set for most kinds; until then both keep the values passed in. The enabled state
 * of a widget is thus part of the dialog's data, not just its look.
 */
#include "DisplaySetFormatDialog.h"
#include "ui_DisplaySetFormatDialog.h"

#include "DisplayGraphicsObject.h"
#include "foundation/SharedTables.h"

#include <QIntValidator>
#include <QRegularExpression>

namespace {
// The slots disable conflicting options without unticking them, so a tick counts only while its
// box is enabled. A disabled parent group also makes isEnabled() false, whereas a hidden box still
// counts.
bool isSet(const QCheckBox *box) { return box->isChecked() && box->isEnabled(); }

// An unknown pattern gives an empty string, which clears the label it is shown in.
QString timeDescription(const QString &pattern)
{
    static const QMap<QString, QString> descriptions = {
        {QStringLiteral("%D"), QStringLiteral("Days")},
        {QStringLiteral("%h"), QStringLiteral("Hours")},
        {QStringLiteral("%m"), QStringLiteral("Minutes")},
        {QStringLiteral("%s"), QStringLiteral("Seconds")},
        {QStringLiteral("%t"), QStringLiteral("Milliseconds")},
        {QStringLiteral("%Y-M-D"), QStringLiteral("Year-Month-Day")},
        {QStringLiteral("%h:m:s"), QStringLiteral("Hour:Minute:Second")}};
    return descriptions.value(pattern);
}

// Returns the run of digits standing directly before the first match of the letter, or -1 when
// there is none, so that a real 0 can be told apart. In "%+08.3f" the result is 8 for "." and 3
// for "f".
int digitsBefore(const QString &text, const QString &letter)
{
    // Escaping matters for ".", which would otherwise match any character.
    const QRegularExpression re(QStringLiteral("(\\d+)(?=") + QRegularExpression::escape(letter) + QStringLiteral(")"));
    const QRegularExpressionMatch m = re.match(text);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}
} // namespace

// A data type name missing from varTypeNameIndexes gets index 0.
DisplaySetFormatDialog::DisplaySetFormatDialog(const QString &format, const QString &dataType, int formatType,
                                               const QStringList &enumerations, QWidget *parent)
    : QDialog(parent), ui(new Ui::DisplaySetFormatDialog), m_format(format),
      m_typeIndex(varTypeNameIndexes.value(dataType, 0)), m_formatType(formatType)
{
    // Has to come first: it creates the widgets used below and connects the on_<object>_<signal>
    // slots by name, so renaming a widget or slot silently breaks its connection.
    ui->setupUi(this);
    // Patterns offered for each time type; accept() puts fill and width after their first
    // character, so each must begin with "%".
    m_timeFormats = {{VAR_TYPE_TIME, {"%D", "%h", "%m", "%s", "%t"}},
                     {VAR_TYPE_DATE, {"%Y-M-D"}},
                     {VAR_TYPE_TOD, {"%h:m:s"}},
                     {VAR_TYPE_DT, {"%Y-M-D", "%h:m:s"}}};
    ui->comboBox_Enumerative->addItems(enumerations);
    // Without enumerations there is nothing to choose, so the group stays disabled;
    // refreshNumberGroup() applies the same rule.
    ui->groupBox_3->setEnabled(ui->comboBox_Enumerative->count() > 0);
    // The validators restrict what the user types, not what setText() puts in from readBack().
    ui->lineEdit_Integers->setValidator(new QIntValidator(0, 31, this));
    ui->lineEdit_Decimals->setValidator(new QIntValidator(0, 10, this));
    ui->comboBox_Enumerative->setEnabled(false);
    ui->comboBox_CustomFormat->setEnabled(false);
    ui->checkBox_AutoDecFormat->hide();
    ui->comboBox_TIME->setEnabled(false);
    // Relies on the time types having consecutive indexes, as does the same test in readBack();
    // the two must agree, since this one fills the combo box that the other searches.
    if (m_typeIndex >= VAR_TYPE_TIME && m_typeIndex <= VAR_TYPE_DT) {
        ui->stackedWidget->setCurrentIndex(1);
        ui->comboBox_TIME->addItems(m_timeFormats.value(m_typeIndex));
        ui->checkBox_TIME->setText(dataType);
        setFixedHeight(200);
        if (m_typeIndex != VAR_TYPE_TIME)
            ui->groupBox_TIME->hide();
    } else {
        ui->stackedWidget->setCurrentIndex(0);
        if (m_typeIndex == VAR_TYPE_STRING) {
            ui->groupBox_2->hide();
            ui->groupBox_3->hide();
            for (QWidget *w : ui->groupBox->findChildren<QWidget *>())
                w->hide();
            setFixedHeight(100);
        } else if (m_typeIndex == VAR_TYPE_REAL || m_typeIndex == VAR_TYPE_LREAL) {
            ui->checkBox_AutoDecFormat->show();
            ui->checkBox_HexUpCase->hide();
            ui->checkBox_HexLowCase->hide();
            ui->groupBox_3->hide();
        } else if (m_typeIndex >= VAR_TYPE_USINT && m_typeIndex <= VAR_TYPE_ULINT) {
            ui->checkBox_ViewSign->hide();
        }
    }
    // Hidden for all types, yet readBack() can still tick them and isSet() ignores visibility, so
    // a format that already has the metric wrapper keeps it: "[%5d]um" comes out as "[%5d]um".
    ui->checkBox_Password->hide();
    ui->checkBox_TargetMetric->hide();
    // Runs last because it searches the filled combo boxes, and because the slots it triggers must
    // override the initial enabled states set above.
    readBack();
}

DisplaySetFormatDialog::~DisplaySetFormatDialog() { delete ui; }

// Integers and Decimals exclude the password option and the two other groups. This looks at the
// ticks alone, so a ticked but disabled box still blocks them.
void DisplaySetFormatDialog::refreshNumberGroup()
{
    if (!ui->checkBox_Decimals->isChecked() && !ui->checkBox_Integers->isChecked()) {
        ui->checkBox_Password->setEnabled(true);
        ui->groupBox_2->setEnabled(true);
        ui->groupBox_3->setEnabled(ui->comboBox_Enumerative->count() > 0);
    } else {
        ui->checkBox_Password->setEnabled(false);
        ui->groupBox_2->setEnabled(false);
        ui->groupBox_3->setEnabled(false);
    }
}

// Switches each descendant, nested ones included, instead of the group box itself, because a child
// can't be enabled while its parent is disabled and one box may have to stay usable.
void DisplaySetFormatDialog::setGroupChildrenEnabled(bool on)
{
    for (QWidget *w : ui->groupBox->findChildren<QWidget *>())
        w->setEnabled(on);
}

void DisplaySetFormatDialog::on_checkBox_Integers_stateChanged(int state)
{
    ui->lineEdit_Integers->setEnabled(state == Qt::Checked);
    refreshNumberGroup();
}

// A fixed number of decimals rules out both hex forms and automatic decimals, so these are locked
// while it is ticked.
void DisplaySetFormatDialog::on_checkBox_Decimals_stateChanged(int state)
{
    const bool on = state == Qt::Checked;
    ui->lineEdit_Decimals->setEnabled(on);
    ui->checkBox_HexUpCase->setEnabled(!on);
    ui->checkBox_HexLowCase->setEnabled(!on);
    ui->checkBox_AutoDecFormat->setEnabled(!on);
    refreshNumberGroup();
}

// Integers is left out of the list, so a hex format can still have a width: 8 gives "%8X".
void DisplaySetFormatDialog::on_checkBox_HexUpCase_stateChanged(int state)
{
    const bool on = state == Qt::Checked;
    for (QWidget *w : {static_cast<QWidget *>(ui->checkBox_Decimals), static_cast<QWidget *>(ui->checkBox_HexLowCase),
                       static_cast<QWidget *>(ui->checkBox_ViewSign), static_cast<QWidget *>(ui->checkBox_Password),
                       static_cast<QWidget *>(ui->groupBox_2), static_cast<QWidget *>(ui->groupBox_3)})
        w->setEnabled(!on);
    // The loop has just enabled both groups unconditionally; this locks them again if Integers is
    // still ticked or there are no enumerations.
    if (!on)
        refreshNumberGroup();
}

// Mirror of the upper-case slot: each hex box locks the other, so at most one of them can be
// chosen by the user.
void DisplaySetFormatDialog::on_checkBox_HexLowCase_stateChanged(int state)
{
    const bool on = state == Qt::Checked;
    for (QWidget *w : {static_cast<QWidget *>(ui->checkBox_Decimals), static_cast<QWidget *>(ui->checkBox_HexUpCase),
                       static_cast<QWidget *>(ui->checkBox_ViewSign), static_cast<QWidget *>(ui->checkBox_Password),
                       static_cast<QWidget *>(ui->groupBox_2), static_cast<QWidget *>(ui->groupBox_3)})
        w->setEnabled(!on);
    if (!on)
        refreshNumberGroup();
}

void DisplaySetFormatDialog::on_checkBox_AutoDecFormat_stateChanged(int state)
{
    const bool on = state == Qt::Checked;
    ui->checkBox_Decimals->setEnabled(!on);
    ui->checkBox_Password->setEnabled(!on);
    // Enabling the password box above may be wrong while Integers is ticked, so the common rule is
    // applied afterwards.
    if (!on)
        refreshNumberGroup();
}

void DisplaySetFormatDialog::on_checkBox_CustomFormat_stateChanged(int state)
{
    const bool on = state == Qt::Checked;
    ui->comboBox_CustomFormat->setEnabled(on);
    ui->groupBox->setEnabled(!on);
    ui->groupBox_3->setEnabled(!on);
}

void DisplaySetFormatDialog::on_checkBox_Enumerative_stateChanged(int state)
{
    const bool on = state == Qt::Checked;
    ui->groupBox->setEnabled(!on);
    ui->groupBox_2->setEnabled(!on);
    ui->comboBox_Enumerative->setEnabled(on);
}

void DisplaySetFormatDialog::on_checkBox_Password_stateChanged(int state)
{
    const bool on = state == Qt::Checked;
    ui->groupBox_3->setEnabled(!on);
    ui->groupBox_2->setEnabled(!on);
    setGroupChildrenEnabled(!on);
    // The sweep over the group's children can take in this box too; left disabled, it could not be
    // unticked and isSet() would ignore it in accept().
    if (on)
        ui->checkBox_Password->setEnabled(true);
}

void DisplaySetFormatDialog::on_checkBox_TIME_stateChanged(int state)
{
    ui->comboBox_TIME->setEnabled(state == Qt::Checked);
}

void DisplaySetFormatDialog::on_checkBox_Integers_2_stateChanged(int state)
{
    ui->lineEdit_Integers_2->setEnabled(state == Qt::Checked);
}

void DisplaySetFormatDialog::on_comboBox_TIME_textActivated(const QString &text) { ui->label->setText(timeDescription(text)); }

// Takes m_format apart in the reverse of the way accept() builds it. Ticking goes through
// setChecked(), so the slots bring the enabled states in line as it proceeds. Time, enumeration,
// custom and password formats each return early; what remains is a number or string pattern.
void DisplaySetFormatDialog::readBack()
{
    QString copy = m_format;
    if (m_typeIndex >= VAR_TYPE_TIME && m_typeIndex <= VAR_TYPE_DT) {
        if (m_typeIndex == VAR_TYPE_TIME) {
            if (copy.contains(QLatin1String("%+0")) || copy.contains(QLatin1String("%0")))
                ui->checkBox_FillZero_2->setChecked(true);
            // The digits are gathered for the width and then cut out, so that the rest can match a
            // combo box entry: "%05h" gives "05", hence width 5, and leaves "%h".
            QString digits;
            static const QRegularExpression run(QStringLiteral("\\d+"));
            QRegularExpressionMatchIterator it = run.globalMatch(copy);
            while (it.hasNext())
                digits += it.next().captured(0);
            copy.remove(run);
            if (digits.toInt() > 0) {
                ui->checkBox_Integers_2->setChecked(true);
                ui->lineEdit_Integers_2->setText(QString::number(digits.toInt()));
            }
        }
        const int entry = ui->comboBox_TIME->findText(copy);
        // A pattern that is not in the list leaves the time box unticked.
        if (entry >= 0) {
            ui->checkBox_TIME->setChecked(true);
            ui->comboBox_TIME->setCurrentIndex(entry);
        }
        ui->label->setText(timeDescription(copy));
        return;
    }
    if (m_formatType == DisplayGraphicsObject::ENUM_FORMAT) {
        ui->checkBox_Enumerative->setChecked(true);
        ui->comboBox_Enumerative->setCurrentText(m_format);
        return;
    }
    if (m_formatType == DisplayGraphicsObject::CUSTOM_FORMAT) {
        ui->checkBox_CustomFormat->setChecked(true);
        return;
    }
    if (copy.contains(QLatin1Char('@'))) {
        ui->checkBox_Password->setChecked(true);
        return;
    }
    int integers = 0;
    int decimals = 0;
    if (copy.contains(QLatin1Char('x'))) {
        ui->checkBox_HexLowCase->setChecked(true);
    } else if (copy.contains(QLatin1Char('X'))) {
        ui->checkBox_HexUpCase->setChecked(true);
    } else if (copy.contains(QLatin1Char('d')) || copy.contains(QLatin1Char('f')) || copy.contains(QLatin1Char('u'))) {
        // The digits next to the conversion letter are the width when there is no point, as in
        // "%5d", and the decimals when there is one.
        int a = digitsBefore(copy, QStringLiteral("d"));
        if (a < 0)
            a = digitsBefore(copy, QStringLiteral("u"));
        if (a < 0 && copy.contains(QLatin1Char('f'))) {
            if (copy.contains(QLatin1Char('*'))) {
                ui->checkBox_AutoDecFormat->setChecked(true);
                a = 0;
            } else {
                a = qMax(0, digitsBefore(copy, QStringLiteral("f")));
            }
        }
        a = qMax(0, a);
        const int b = digitsBefore(copy, QStringLiteral("."));
        if (b >= 0) {
            ui->checkBox_Decimals->setChecked(true);
            // Takes off the 2 that composeNumberFormat() adds to the width when decimals are set.
            // For "%+08.3f" this gives 8 - 2 = 6, with 3 decimals.
            integers = b - 2;
            decimals = a;
        } else {
            integers = a;
        }
    }
    if (copy.contains(QLatin1String("]um")) && copy.contains(QLatin1Char('[')))
        ui->checkBox_TargetMetric->setChecked(true);
    if (copy.contains(QLatin1Char('+'))) {
        ui->checkBox_ViewSign->setChecked(true);
        // The sign was counted in the width as well, so the example ends at 5 integers, the number
        // the user entered.
        --integers;
    }
    // Looks for the zero only directly after "%" or the sign, so the one in "%10d" is not taken
    // for zero filling.
    if (copy.contains(QLatin1String("%+0")) || copy.contains(QLatin1String("%0")))
        ui->checkBox_FillZero->setChecked(true);
    if (integers > 0) {
        ui->checkBox_Integers->setChecked(true);
        ui->lineEdit_Integers->setText(QString::number(integers));
    }
    if (decimals > 0)
        ui->lineEdit_Decimals->setText(QString::number(decimals));
}

// An active hex box wins over the data type. Types not listed, including an unknown one with index
// 0, are treated as signed integers.
QString DisplaySetFormatDialog::conversion() const
{
    if (isSet(ui->checkBox_HexUpCase))
        return QStringLiteral("X");
    if (isSet(ui->checkBox_HexLowCase))
        return QStringLiteral("x");
    switch (m_typeIndex) {
    case VAR_TYPE_STRING: return QStringLiteral("s");
    case VAR_TYPE_REAL: return QStringLiteral("f");
    case VAR_TYPE_LREAL: return QStringLiteral("lf");
    case VAR_TYPE_USINT:
    case VAR_TYPE_UINT:
    case VAR_TYPE_UDINT:
    case VAR_TYPE_ULINT: return QStringLiteral("u");
    default: return QStringLiteral("d");
    }
}

// Builds "%", sign, fill, width, precision and conversion in that fixed order, which readBack()
// depends on. The user enters integer digits, but the written width covers the whole field: 5
// integers and 3 decimals with sign and zero fill on a REAL give 5 + 1 + 2 = 8, so "%+08.3f".
QString DisplaySetFormatDialog::composeNumberFormat() const
{
    int gains = 0;
    QString sign, fill, precision, width;
    if (isSet(ui->checkBox_ViewSign)) {
        sign = QStringLiteral("+");
        gains += 1;
    }
    if (isSet(ui->checkBox_FillZero))
        fill = QStringLiteral("0");
    if (isSet(ui->checkBox_Decimals)) {
        precision = QStringLiteral(".") + ui->lineEdit_Decimals->text();
        gains += 2;
    } else if (isSet(ui->checkBox_AutoDecFormat)) {
        precision = QStringLiteral(".*");
    }
    if (isSet(ui->checkBox_Integers)) {
        const int w = ui->lineEdit_Integers->text().toInt() + gains;
        // An empty edit converts to 0; with no sign or decimals to add, no width is written.
        if (w >= 1)
            width = QString::number(w);
    }
    const bool metric = isSet(ui->checkBox_TargetMetric);
    return (metric ? QStringLiteral("[") : QString()) + QStringLiteral("%") + sign + fill + width + precision
        + conversion() + (metric ? QStringLiteral("]um") : QString());
}

// The tests run in order of precedence, and the number pattern is the fallback when no special
// kind is active.
void DisplaySetFormatDialog::accept()
{
    if (isSet(ui->checkBox_Enumerative)) {
        m_formatType = DisplayGraphicsObject::ENUM_FORMAT;
        m_format = ui->comboBox_Enumerative->currentText();
    } else if (isSet(ui->checkBox_CustomFormat)) {
        m_formatType = DisplayGraphicsObject::CUSTOM_FORMAT;
        m_format = QStringLiteral("CF:") + ui->comboBox_CustomFormat->currentText();
    } else if (isSet(ui->checkBox_TIME)) {
        m_formatType = DisplayGraphicsObject::TIME_FORMAT;
        const QString pattern = ui->comboBox_TIME->currentText();
        QString middle;
        if (ui->checkBox_FillZero_2->isChecked())
            middle += QLatin1Char('0');
        if (ui->checkBox_Integers_2->isChecked())
            middle += ui->lineEdit_Integers_2->text();
        // Fill and width go between the leading "%" and the rest: "%h" with zero fill and width 5
        // becomes "%05h".
        m_format = pattern.left(1) + middle + pattern.mid(1);
    } else if (isSet(ui->checkBox_Password)) {
        m_format = QStringLiteral("%@") + conversion();
    } else {
        m_format = composeNumberFormat();
        m_formatType = DisplayGraphicsObject::BASE_FORMAT;
    }
    // Closes the dialog, so the results have to be stored before this call.
    QDialog::accept();
}
