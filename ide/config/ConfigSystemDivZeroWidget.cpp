/*
 * Shows two pairs of radio buttons and writes each choice straight into the configuration. The
 * constructor lays out the rows, connects the buttons and then sets the starting choice, so the
 * slots already run while the page is built. Each slot acts only when its button is switched on,
 * because toggled() also reports the one switched off.
 */
#include "ConfigSystemDivZeroWidget.h"

#include "ConfigTreeServices.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {
QHBoxLayout *settingRow(const QString &title, QRadioButton *first, QRadioButton *second, const QString &note,
                        int spacing)
{
    // The box and label start without a parent and get the page as theirs when the row is added to
    // its layout. Both buttons become children of this box, so they exclude each other and leave
    // the other row alone.
    auto *box = new QGroupBox(title);
    auto *buttons = new QHBoxLayout(box);
    buttons->addWidget(first);
    // A negative spacing adds no extra gap: the first row passes 10, the second -1.
    if (spacing >= 0)
        buttons->addSpacing(spacing);
    buttons->addWidget(second);
    auto *row = new QHBoxLayout;
    row->addWidget(box);
    auto *label = new QLabel(note);
    label->setToolTip(note);
    row->addWidget(label);
    row->addItem(new QSpacerItem(40, 30, QSizePolicy::Expanding, QSizePolicy::Minimum));
    return row;
}
} // namespace

ConfigSystemDivZeroWidget::ConfigSystemDivZeroWidget(ConfigTreeServices *config, quint8 divZeroCtrl,
                                                     quint8 systemStopOut, QWidget *parent)
    : QFrame(parent), m_config(config), m_stopRun(new QRadioButton(QStringLiteral("Stop running"))),
      m_keepRun(new QRadioButton(QStringLiteral("Keep running"))),
      m_lastValue(new QRadioButton(QStringLiteral("Keep final value"))),
      m_defaultValue(new QRadioButton(QStringLiteral("Restore default value")))
{
    auto *column = new QVBoxLayout(this);
    column->addLayout(settingRow(QStringLiteral("DIV_0_CTRL"), m_stopRun, m_keepRun,
                                 QStringLiteral("DIV function division by zero handling default:0 :stop running  1 "
                                                ":keep running)"),
                                 10));
    column->addLayout(settingRow(QStringLiteral("Stop state out"), m_lastValue, m_defaultValue,
                                 QStringLiteral("(When transitioning from running to stopped, the values of DO and AO "
                                                "default:0 :keep as the final value  1: restore to default value)"),
                                 -1));
    column->addItem(new QSpacerItem(40, 30, QSizePolicy::Minimum, QSizePolicy::Expanding));
    connect(m_stopRun, &QRadioButton::toggled, this, &ConfigSystemDivZeroWidget::stopRunRadioButtonchecked);
    connect(m_keepRun, &QRadioButton::toggled, this, &ConfigSystemDivZeroWidget::keepRunRadioButtonChecked);
    connect(m_lastValue, &QRadioButton::toggled, this, &ConfigSystemDivZeroWidget::lastValueRadioButtonChecked);
    connect(m_defaultValue, &QRadioButton::toggled, this, &ConfigSystemDivZeroWidget::defaultValueRadioButtonChecked);
    // Setting the first button writes 0 and, for a starting value of 1, the second then writes 1.
    // Any other value, such as 2, ends as 0 in the configuration. The starting values are copies,
    // so these writes do not change the tests below.
    m_stopRun->setChecked(true);
    if (divZeroCtrl == 1)
        m_keepRun->setChecked(true);
    m_lastValue->setChecked(true);
    if (systemStopOut == 1)
        m_defaultValue->setChecked(true);
}

void ConfigSystemDivZeroWidget::stopRunRadioButtonchecked(bool checked)
{
    if (checked)
        m_config->setDivZeroCtrl(0);
}

void ConfigSystemDivZeroWidget::keepRunRadioButtonChecked(bool checked)
{
    if (checked)
        m_config->setDivZeroCtrl(1);
}

void ConfigSystemDivZeroWidget::lastValueRadioButtonChecked(bool checked)
{
    if (checked)
        m_config->setSystemStopOut(0);
}

void ConfigSystemDivZeroWidget::defaultValueRadioButtonChecked(bool checked)
{
    if (checked)
        m_config->setSystemStopOut(1);
}
