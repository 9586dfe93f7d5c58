// How the IDE shows and exports values: the decimals of REAL values, the refresh
// period of live values and the CSV separator; read from the settings store when
// made, written back when the user changes them in the preferences dialog.
#pragma once

#include "foundation/UserPrompts.h"

#include <QObject>
#include <QString>

class UserPrompts;

class DisplayPreferences : public QObject
{
    Q_OBJECT
public:
    explicit DisplayPreferences(QObject *parent = nullptr);

    // What the preferences dialog is run through; it outlives this object.
    void setPrompts(UserPrompts &prompts) { m_prompts = &prompts; }

    // The setters change only the values in memory.
    int getLiveDebugRefreshTime() const { return m_refreshTime; }
    void setLiveDebugRefreshTime(int ms) { m_refreshTime = ms; }
    int getFloatDecimals() const { return m_floatDecimals; }
    void setFloatDecimals(int decimals);
    QString getCsvSeparator() const { return m_csvSeparator; }

public slots:
    // The preferences dialog; accepted, its values are taken and stored.
    void setLiveDebugValueFormat();

private:
    bool askPreferences(int *decimals, int *refreshTime, QString *separator);

    UserPrompts &prompts() const { return handedPrompts(m_prompts, "The display preferences"); }
    UserPrompts *m_prompts = nullptr;
    int m_floatDecimals = 3;
    int m_refreshTime = 500;
    QString m_csvSeparator = QStringLiteral(",");
};
