/*
 * Gathers a build's errors by location in a map with its own mutex, and its other messages in
 * lists without one. Entries stay until the clear functions are called, so a message left from an
 * earlier build would count as a duplicate in the next.
 */
#include "CompileErrors.h"

#include "SharedTables.h"

#include <QMutexLocker>
#include <QRegularExpression>

CompileErrorMap compileErrorMap;
CompileWarningLists compileWarningLists;

void CompileErrorMap::insert(const QString &location, const QString &message)
{
    QMutexLocker lock(&mutex);
    // A second message for the same location replaces the first.
    entries.insert(location, message);
}

QString CompileErrorMap::value(const QString &location) const
{
    QMutexLocker lock(&mutex);
    return entries.value(location);
}

bool CompileErrorMap::contains(const QString &location) const
{
    QMutexLocker lock(&mutex);
    return entries.contains(location);
}

int CompileErrorMap::size() const
{
    QMutexLocker lock(&mutex);
    return entries.size();
}

// Takes no lock itself: size() does, and the mutex is not recursive.
bool CompileErrorMap::isEmpty() const { return size() == 0; }

void CompileErrorMap::clear()
{
    QMutexLocker lock(&mutex);
    entries.clear();
}

QMap<QString, QString> CompileErrorMap::snapshot() const
{
    QMutexLocker lock(&mutex);
    // The caller can walk this copy without the lock while another thread inserts.
    return entries;
}

void CompileWarningLists::addModbusWarning(const QString &message)
{
    modbusFlag = true;
    if (!modbusMessages.contains(message))
        modbusMessages.append(message);
}

void CompileWarningLists::addDisplayWarning(const QString &message)
{
    displayFlag = true;
    if (!displayMessages.contains(message))
        displayMessages.append(message);
}

bool CompileWarningLists::addProgramError(const QString &message)
{
    programFlag = true;
    if (programMessages.contains(message))
        return false;
    programMessages.append(message);
    return true;
}

// Unlike addProgramError(), raises no flag.
bool CompileWarningLists::addProgramWarning(const QString &message)
{
    if (programWarnings.contains(message))
        return false;
    programWarnings.append(message);
    return true;
}

QString parseCompileErrorLine(const QString &line)
{
    static const QRegularExpression range(plcStRangeErrorPattern);
    static const QRegularExpression single(plcStLineErrorPattern);
    // Tried first, so a line that fits both patterns gives its range.
    QRegularExpressionMatch m = range.match(line);
    if (m.hasMatch())
        return m.captured(1);
    m = single.match(line);
    if (m.hasMatch())
        return m.captured(1);
    return QString();
}

void clearCompileErrorMap() { compileErrorMap.clear(); }

// Assigning a fresh object resets flags and lists together.
void clearCompileWarnings() { compileWarningLists = CompileWarningLists(); }
