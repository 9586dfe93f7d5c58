// The build's error map and warning lists shared by the build pipeline,
// the Modbus record writer and the display image writer.
#pragma once

#include <QMap>
#include <QMutex>
#include <QString>
#include <QStringList>

// Written on the compile worker's thread, read and cleared on the GUI thread:
// every access takes the lock.
class CompileErrorMap
{
public:
    void insert(const QString &location, const QString &message);
    QString value(const QString &location) const;
    bool contains(const QString &location) const;
    int size() const;
    bool isEmpty() const;
    void clear();
    QMap<QString, QString> snapshot() const;

private:
    mutable QMutex mutex;
    QMap<QString, QString> entries;
};

// GUI thread only.
struct CompileWarningLists
{
    bool modbusFlag = false;
    QStringList modbusMessages;
    bool displayFlag = false;
    QStringList displayMessages;
    // A body whose program text could not be made (a ladder network the generator
    // cannot translate): the build stops; the message names the POU and network.
    bool programFlag = false;
    QStringList programMessages;

    void addModbusWarning(const QString &message);
    void addDisplayWarning(const QString &message);
    // False when the build already has the message.
    bool addProgramError(const QString &message);
    // A doubtful element the build tells but compiles; false when told already.
    QStringList programWarnings;
    bool addProgramWarning(const QString &message);
};

extern CompileErrorMap compileErrorMap;
extern CompileWarningLists compileWarningLists;

// The location part ("plc.st: 12-3..12-9" or "plc.st:12") of an IEC compiler error line; empty otherwise.
QString parseCompileErrorLine(const QString &line);
void clearCompileErrorMap();
void clearCompileWarnings();
