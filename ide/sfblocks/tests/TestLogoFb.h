// A block with a parameter map that records its renames, for the dialog.
#pragma once

#include <QStringList>

#include "sfblocks/iLogoFb.h"

// Keeps a block's type, name and values in memory; initValues() hands out the map itself, so a
// dialog's writes land in it directly. Tests fill taken beforehand and read renames afterwards.
class TestLogoFb : public iLogoFb
{
public:
    TestLogoFb(const QString &type, const QString &name, QMap<QString, QString> values = {})
        : m_type(type), m_name(name), m_values(std::move(values))
    {
    }
    QString blockTypeName() const override { return m_type; }
    QString instanceName() const override { return m_name; }
    QMap<QString, QString> &initValues() override { return m_values; }
    void setInstanceName(const QString &name) override
    {
        // Recorded even when the name is unchanged, so a needless rename shows.
        renames << name;
        m_name = name;
    }
    bool isNameTaken(const QString &name) const override { return taken.contains(name, Qt::CaseInsensitive); }

    QStringList renames;
    QStringList taken;

private:
    QString m_type;
    QString m_name;
    QMap<QString, QString> m_values;
};
