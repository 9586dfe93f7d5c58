// A block item that carries the parameter map of a special-function block.
#pragma once

#include <QMap>
#include <QString>

class iLogoFb
{
public:
    virtual ~iLogoFb() = default;
    // the library block's name, which selects the parameter frame
    virtual QString blockTypeName() const = 0;
    virtual QString instanceName() const = 0;
    // parameter name -> value text, ordered by name
    virtual QMap<QString, QString> &initValues() = 0;
    // renames the instance through the editor's undo stack
    virtual void setInstanceName(const QString &name) = 0;
    // whether another variable of the POU already bears the name
    virtual bool isNameTaken(const QString &name) const
    {
        Q_UNUSED(name);
        return false;
    }
};
