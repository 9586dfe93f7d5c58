#include "VariableNameEnvironment.h"

#include <QSet>

#include "foundation/IecType.h"

VariableNameEnvironment::~VariableNameEnvironment() = default;

bool isReservedIecName(const QString &name)
{
    // Words of declarations, types and Structured Text; the Instruction List operators
    // and the literal prefixes T and D stay usable as names.
    static const QSet<QString> reserved = [] {
        QSet<QString> words;
        const QStringList lists[] = {IecType::pouKeywords(), IecType::typeKeywords(), IecType::varKeywords(),
            IecType::configKeywords(), IecType::sfcKeywords(), IecType::stKeywords()};
        for (const QStringList &list : lists) {
            for (const QString &w : list)
                words.insert(w.toUpper());
        }
        words.remove(QStringLiteral("T"));
        words.remove(QStringLiteral("D"));
        return words;
    }();
    return reserved.contains(name.toUpper());
}
