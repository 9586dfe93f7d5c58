/*
 * Builds the refusal texts for a new variable's name; the first failing test decides, so a name
 * among both blocks and globals gets the keyword text.
 */
#include "NewVariableName.h"

#include "foundation/Utils.h"

QString newVariableNameRefusal(const QString &name, const QStringList &blockNames, const QStringList &globalNames)
{
    if (!name.isEmpty() && !isValidIdentifier(name))
        return QStringLiteral("The variable name you entered is invalid.");
    if (blockNames.contains(name))
        return keywordNameRefusal(name);
    if (!name.isEmpty() && globalNames.contains(name))
        return QStringLiteral("Redefinition of \"%1\"!").arg(name);
    return QString();
}

QString keywordNameRefusal(const QString &name)
{
    return QStringLiteral("\"%1\" is a keyword,it cannont be uesd.").arg(name);
}
