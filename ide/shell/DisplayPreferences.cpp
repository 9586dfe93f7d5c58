/*
 * Keeps the number format, refresh time and CSV separator in memory, in step with the stored
 * settings. The decimals are also passed to IecType, both at start and after a change.
 */
#include "DisplayPreferences.h"

#include "foundation/AppSettings.h"
#include "foundation/IecType.h"
#include "foundation/UserPrompts.h"
#include "SetDataFormatDialog.h"

DisplayPreferences::DisplayPreferences(QObject *parent) : QObject(parent)
{
    AppSettings *settings = AppSettings::instance();
    // Clamped because a stored value may lie outside the range the dialog accepts.
    m_floatDecimals = SetDataFormatDialog::clampDecimals(settings->getFloatDecimals());
    m_refreshTime = settings->getLiveDebugRefreshTime();
    m_csvSeparator = settings->getCsvSeparator();
    IecType::setFloatDecimals(m_floatDecimals);
}

void DisplayPreferences::setFloatDecimals(int decimals)
{
    m_floatDecimals = decimals;
    IecType::setFloatDecimals(decimals);
}

// The parameters carry the current values in and the new ones out; on cancel they stay untouched.
bool DisplayPreferences::askPreferences(int *decimals, int *refreshTime, QString *separator)
{
    SetDataFormatDialog dialog(*decimals, *refreshTime, *separator);
    if (prompts().exec(&dialog) != QDialog::Accepted)
        return false;
    *decimals = dialog.getDecimals();
    *refreshTime = dialog.getRefreshTime();
    *separator = dialog.getSeparator();
    return true;
}

void DisplayPreferences::setLiveDebugValueFormat()
{
    // Local copies keep the members unchanged until the dialog is accepted.
    int decimals = m_floatDecimals;
    int refresh = m_refreshTime;
    QString separator = m_csvSeparator;
    if (!askPreferences(&decimals, &refresh, &separator))
        return;
    // Goes through the setter so that IecType gets the new value too.
    setFloatDecimals(decimals);
    m_refreshTime = refresh;
    m_csvSeparator = separator;
    AppSettings *settings = AppSettings::instance();
    settings->setFloatDecimals(m_floatDecimals);
    settings->setLiveDebugRefreshTime(m_refreshTime);
    settings->setCsvSeparator(m_csvSeparator);
}
