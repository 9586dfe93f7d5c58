/*
 * Edits a copy of an array definition through two radio buttons and six bound fields, where
 * dimension d uses fields 2d - 1 and 2d. Typing refreshes that dimension's size label through
 * showSize. accept() checks all fields again and replaces m_define only on success, so a cancelled
 * or refused dialog still returns the earlier definition.
 */
#include "ArrayDefineDialog.h"

#include <limits>

#include <QButtonGroup>

#include "foundation/UserPrompts.h"

ArrayDefineDialog::ArrayDefineDialog(const ArrayDefine &define, UserPrompts &prompts, QWidget *parent)
    : QDialog(parent), m_define(define), m_prompts(prompts)
{
    // setupUi also connects the on_..._textChanged slots by object name, so renaming a field or
    // slot breaks the link without a compile error.
    m_ui.setupUi(this);
    for (int d = 1; d <= 3; ++d) {
        const ArrayDimension &dim = m_define.dims[d - 1];
        // Unset dimensions keep empty fields, which accept() reads as absent.
        if (dim.unset)
            continue;
        boundEdit(2 * d - 1)->setText(QString::number(dim.lower));
        boundEdit(2 * d)->setText(QString::number(dim.upper));
        showSize(d);
    }
    m_group = new QButtonGroup(this);
    m_group->addButton(m_ui.radioButton, 1);
    m_group->addButton(m_ui.radioButton_2, 2);
    if (!m_define.isArray) {
        setBoundEditsEnabled(false);
        m_ui.radioButton->setChecked(true);
    } else {
        m_ui.radioButton_2->setChecked(true);
    }
    // Connected after the initial choice, which therefore does not reach handleRadio; the scalar
    // branch disables the fields itself.
    connect(m_group, &QButtonGroup::idToggled, this, &ArrayDefineDialog::handleRadio);
}

void ArrayDefineDialog::handleRadio(int id, bool checked)
{
    // One click toggles both buttons; the one switched off is ignored.
    if (checked)
        setBoundEditsEnabled(id == 2);
}

void ArrayDefineDialog::accept()
{
    if (!m_ui.radioButton_2->isChecked()) {
        m_define.reset();
        QDialog::accept();
        return;
    }
    QList<QPair<qint32, qint32>> ranges;
    bool ended = false;
    bool refused = false;
    for (int d = 1; d <= 3 && !refused; ++d) {
        // Empty dimensions may only trail: with 1 and 3 filled and 2 empty, ended is set at 2 and
        // 3 is refused. A half-filled dimension is not empty and fails the size check.
        if (isDimensionEmpty(d)) {
            ended = true;
            continue;
        }
        if (ended || dimensionSize(d) < 1) {
            refused = true;
            continue;
        }
        bool ok = false;
        // Both reads may share ok because dimensionSize has already shown that they succeed.
        ranges.append(qMakePair(readBound(2 * d - 1, &ok), readBound(2 * d, &ok)));
    }
    ArrayDefine result;
    // The element total must fit 32 bits as well as each size.
    if (refused || (!ranges.isEmpty() && !result.fromRanges(ranges))) {
        m_prompts.warning(this, QStringLiteral("Warning"), QStringLiteral("The size entered is illegal!"));
        return;
    }
    // With all six fields empty, fromRanges is skipped and a default definition is stored.
    m_define = result;
    QDialog::accept();
}

void ArrayDefineDialog::on_lineEdit_textChanged() { showSize(1); }
void ArrayDefineDialog::on_lineEdit_2_textChanged() { showSize(1); }
void ArrayDefineDialog::on_lineEdit_3_textChanged() { showSize(2); }
void ArrayDefineDialog::on_lineEdit_4_textChanged() { showSize(2); }
void ArrayDefineDialog::on_lineEdit_5_textChanged() { showSize(3); }
void ArrayDefineDialog::on_lineEdit_6_textChanged() { showSize(3); }

QLineEdit *ArrayDefineDialog::boundEdit(int field) const
{
    switch (field) {
    case 1: return m_ui.lineEdit;
    case 2: return m_ui.lineEdit_2;
    case 3: return m_ui.lineEdit_3;
    case 4: return m_ui.lineEdit_4;
    case 5: return m_ui.lineEdit_5;
    default: return m_ui.lineEdit_6;
    }
}

qint32 ArrayDefineDialog::readBound(int field, bool *ok) const { return boundEdit(field)->text().toInt(ok, 10); }

bool ArrayDefineDialog::isDimensionEmpty(int dimension) const
{
    return boundEdit(2 * dimension - 1)->text().isEmpty() && boundEdit(2 * dimension)->text().isEmpty();
}

qint64 ArrayDefineDialog::dimensionSize(int dimension) const
{
    bool lowerOk = false;
    bool upperOk = false;
    // Widened before subtracting, so -2147483648..2147483647 gives 4294967296 instead of
    // overflowing.
    const qint64 lower = readBound(2 * dimension - 1, &lowerOk);
    const qint64 upper = readBound(2 * dimension, &upperOk);
    const qint64 size = upper - lower + 1;
    if (!lowerOk || !upperOk || size < 1 || size > std::numeric_limits<qint32>::max())
        return -1;
    return size;
}

void ArrayDefineDialog::setBoundEditsEnabled(bool enabled)
{
    for (int field = 1; field <= 6; ++field)
        boundEdit(field)->setEnabled(enabled);
}

void ArrayDefineDialog::showSize(int dimension)
{
    QLabel *label = dimension == 1 ? m_ui.label_10 : dimension == 2 ? m_ui.label_11 : m_ui.label_12;
    const qint64 size = dimensionSize(dimension);
    label->setText(size < 1 ? QStringLiteral("(\?\?\?)") : QString::number(size));
}
