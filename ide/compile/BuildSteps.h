// The fixed step lists of the two build targets: the simulator build writes
// plc.dll into P/buildx86, the device build plc.elf and plc.bin into P/build.
// A is the program folder that holds the tools.
#pragma once

#include "CompileStep.h"

namespace BuildSteps {

QList<CompileStep> simulatorBuild(const QString &programDir, const QString &projectDir);
QList<CompileStep> deviceBuild(const QString &programDir, const QString &projectDir, const QString &controllerModel);
// The linker script of the device build for a controller model.
QString linkerScript(const QString &controllerModel);
// A copy of the system environment with the toolchain folder first on PATH.
QSharedPointer<QProcessEnvironment> toolchainEnvironment(const QString &binFolder);

} // namespace BuildSteps
