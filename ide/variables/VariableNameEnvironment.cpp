#include "VariableNameEnvironment.h"

#include <QSet>

#include "IecType.h"

namespace {
VariableNameEnvironment *currentEnvironment = nullptr;
}

VariableNameEnvironment::~VariableNameEnvironment()
{
    if (currentEnvironment == this)
        currentEnvironment = nullptr;
}

VariableNameEnvironment *VariableNameEnvironment::current() { return currentEnvironment; }

void VariableNameEnvironment::setCurrent(VariableNameEnvironment *environment) { currentEnvironment = environment; }

bool isReservedIecName(const QString &name)
{
    static const QSet<QString> reserved = [] {
        QSet<QString> words;
        for (const QString &w : IecType::iecKeywords(QString()))
            words.insert(w.toUpper());
        return words;
    }();
    return reserved.contains(name.toUpper());
}
