/*
 * Builds a row or column of radio buttons from texts and uses those texts as the stored values.
 * The buttons must be added before a value is set, since setting searches the list kept by
 * addButtons.
 */
#include "LogoParamRadioGroup.h"

#include <QButtonGroup>
#include <QRadioButton>

LogoParamRadioGroup::LogoParamRadioGroup(QWidget *parent)
    : QFrame(parent), m_layout(new QBoxLayout(QBoxLayout::LeftToRight, this)), m_group(new QButtonGroup(this))
{
    m_group->setExclusive(true);
}

void LogoParamRadioGroup::setDirection(QBoxLayout::Direction direction) { m_layout->setDirection(direction); }

void LogoParamRadioGroup::addButtons(const QStringList &texts)
{
    for (const QString &t : texts) {
        auto *b = new QRadioButton(t, this);
        m_group->addButton(b);
        m_layout->addWidget(b);
        m_buttons << b;
    }
}

void LogoParamRadioGroup::setValue(const QString &text)
{
    // The first button with exactly this text wins; with no match the present choice stays.
    for (QRadioButton *b : qAsConst(m_buttons)) {
        if (b->text() == text) {
            b->setChecked(true);
            return;
        }
    }
}

QString LogoParamRadioGroup::value() const
{
    QAbstractButton *b = m_group->checkedButton();
    return b ? b->text() : QString();
}

void LogoParamRadioGroup::restoreDefault()
{
    // The first button is checked before the default is tried, so a default that matches no button
    // still leaves a choice.
    if (!m_buttons.isEmpty())
        m_buttons.first()->setChecked(true);
    if (!defaultValue().isEmpty())
        setValue(defaultValue());
}
