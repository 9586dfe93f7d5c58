// Runs the steps of a build one after another on the compile thread, reads
// their output for the memory sizes and the compiler errors, and writes the
// memory report.
#pragma once

#include "CompileStep.h"

#include <QAtomicInteger>
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QVector>

#include <functional>

class ProgramCompilerWorker : public QObject
{
    Q_OBJECT
public:
    // memorySizes gives the "ProgramMemory", "DataMemory" and "PowerOffRetain" texts of a model.
    using MemorySizes = std::function<QStringList(const QString &model)>;
    ProgramCompilerWorker(const QString &programDir, MemorySizes memorySizes, QObject *parent = nullptr);

    bool runStep(const CompileStep &step);
    // Runs the steps in order; the first failure ends the build.
    bool runSteps(const QList<CompileStep> &steps);
    // Any thread: kills the running step and lets no further step start.
    void cancel();
    bool isCancelled() const { return m_cancelled.loadAcquire() != 0; }

    // Output handling, line by line; a line split between two reads is joined first. The lines of
    // one read go to the build log together.
    void handleOutputText(const QByteArray &chunk);
    void flushOutput();
    void parseSizeLine(const QString &line);
    void parseRetainSize(const QString &line);
    // The message naming the POU, variable or element of an IEC compiler error
    // in plc.st; empty when the line cannot be mapped.
    QString mapErrorToSource(const QString &line);
    // The line the build log shows for a mapped line: the message and what the compiler said.
    static QString namedMessage(const QString &line, const QString &message);

    static qint64 progBinSize(const QString &projectDir);
    static qint64 imageFileSizes(const QString &projectDir);
    static qint64 parseMemorySize(const QString &text);
    static QString formatSize(qint64 bytes);
    // The report's HTML table; empty when a part of it is missing.
    QString memoryReport(const QString &projectDir, const QStringList &memoryTexts) const;
    // One error for each area the last build uses beyond what the model has; none when it fits
    // or a part of the report is missing.
    QStringList memoryOverflow(const QString &projectDir, const QStringList &memoryTexts, const QString &model) const;

    qint64 dataSize() const { return m_dataSize; }
    qint64 bssSize() const { return m_bssSize; }
    qint64 retainSize() const { return m_retainSize; }
    int modbusDataSize() const { return m_modbusDataSize; }

signals:
    // Lines for the build log, in order: a step's messages one by one, a tool's output as it reads.
    void outputLines(QStringList lines);
    void compileComplete(bool successFlag);
    void compileCompleteX86(bool successFlag);

public slots:
    void doCompile(QString projectPath);
    void doCompileArm(QString projectPath, QString plcDeviceName);
    void getModbusDataSegSize(int dataSize);
    void calPlcMemoryUsage(QString projectPath, QString plcDeviceName);

private:
    // An area of the report: its use, what the program may take of it, its nominal size.
    struct MemoryColumn
    {
        const char *header;
        qint64 used;
        qint64 total;
        qint64 capacity;
    };
    QList<MemoryColumn> memoryColumns(const QString &projectDir, const QStringList &memoryTexts) const;
    // The line as the build log shows it, added to `shown` unless it is dropped.
    void handleLine(const QString &line, QStringList &shown);
    void showLine(const QString &line) { emit outputLines(QStringList(line)); }
    // plc.st read once per build step: each line's header and whether it lies in a variable section.
    struct StLine
    {
        QString text;
        int header;
        bool inSection;
        // The ladder network the line belongs to, from 1; 0 outside a ladder body.
        int network;
    };
    struct StIndex
    {
        QString path;
        qint64 size = -1;
        qint64 modified = 0;
        QStringList headers;
        QVector<StLine> lines;
    };
    const StIndex *stIndex(const QString &path);

    QString m_programDir;
    MemorySizes m_memorySizes;
    int m_modbusDataSize = 0;
    qint64 m_dataSize = 0;
    qint64 m_bssSize = 0;
    qint64 m_retainSize = 0;
    QByteArray m_pending;
    StIndex m_stIndex;
    QAtomicInteger<qint64> m_runningPid = 0;
    QAtomicInt m_cancelled = 0;
};
