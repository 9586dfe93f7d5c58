// The GUI side of a build: accepts build requests, forwards them to the worker
// on the compile thread, passes its lines to the output window and reports the
// end of a build with one signal for both targets. Also assembles prog.bin.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class OutputWidget;
class ProgramCompilerWorker;
class PublicResource;

class ProgramCompiler : public QObject
{
    Q_OBJECT
public:
    // The tools come from the resource's program folder; the worker runs on its compile thread.
    ProgramCompiler(const QString &projectPath, const QString &controllerModel, OutputWidget *outputWidget,
                    QObject *parent, PublicResource *resource);
    ~ProgramCompiler() override;

    void startCompile();
    void startCompileArm();
    void setModbusDataSize(int size) { m_modbusDataSize = size; }
    bool isBusy() const { return m_busy; }
    // Kills the running step; no further step of that build starts.
    void cancel();
    QString projectPath() const { return m_projectPath; }
    ProgramCompilerWorker *worker() const { return m_worker; }
    // After a device build has ended: an error for each memory area of the controller
    // the program does not fit; empty when it fits.
    QStringList memoryOverflow() const;

    // prog.bin from the part files of P/build, written through a temporary file.
    // requireProgram: a device build that left no plc.bin, or an empty one, fails.
    static bool assembleDownloadImage(const QString &projectDir, bool requireProgram = false, QString *error = nullptr);
    // Appends the archive as part 'f' to a fresh image of the project that holds it, and deletes the archive.
    static bool appendImageSection(const QString &archivePath, QString *error = nullptr);

signals:
    void compileComplete(bool successFlag);
    void compileRequest(QString path);
    void compileArmRequest(QString path, QString plcDeviceName);
    void setModbusDataSegSize(int dataSize);
    void showPlcMemorySize(QString path, QString plcDeviceName);

public slots:
    void showPlcMemory();

private slots:
    void handleOutputLines(QStringList lines);
    void handleCompileComplete(bool successFlag);
    void handleCompileCompleteX86(bool successFlag);

private:
    QPointer<OutputWidget> m_outputWidget;
    ProgramCompilerWorker *m_worker;
    QString m_projectPath;
    bool m_busy = false;
    QString m_controllerModel;
    std::function<QStringList(const QString &)> m_memorySizes;
    int m_modbusDataSize = 0;
};
