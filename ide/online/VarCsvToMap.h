// The table of a project's last compiled program's watchable variables, read
// from the compiler's "VARIABLES.csv": debug index, IEC type and kind by
// display path and by index, and the instance paths of every POU type. The
// open project's manager owns it and hands it to what reads it.
#pragma once

#include "project/CompiledInstanceTable.h"

#include <QHash>
#include <QMap>
#include <QObject>
#include <QStringList>

struct CompiledVarInfo
{
    qint32 index = -1;
    qint32 type = 0;
    qint32 kind = 0; // 1 IN, 2 OUT, 3 VAR, 4 EXT, 5 MEM
    QString path;    // upper-case display path
};

class VarCsvToMap : public QObject, public CompiledInstanceTable
{
    Q_OBJECT
public:
    explicit VarCsvToMap(QObject *parent = nullptr);

    // Reloads the whole table; without a readable file the table is empty (no build, no variables).
    void parseCsv(const QString &path);
    void parseText(const QString &text);

    // The display paths of a type's instances: a program's own (its name) first, then
    // those of function blocks; each once.
    QStringList instancePaths(const QString &upperTypeName) const override;
    // The debug index of an upper-case display path, -1 when the build has none.
    qint32 indexOf(const QString &upperPath) const { return varsByName.value(upperPath).index; }

    QHash<QString, QString> programTypes;
    QHash<QString, CompiledVarInfo> varsByName;
    QHash<qint32, CompiledVarInfo> varsByIndex;
    QMap<QString, QStringList> fbInstances;

private:
    // The program instances in file order: instance name, program type.
    QList<QPair<QString, QString>> programOrder;

    void parseProgramLine(const QString &line);
    void parseVariableLine(const QString &line, int &index);
    void parseFbInstanceLine(const QString &line);
    QString displayPath(const QString &iecPath) const;
};
