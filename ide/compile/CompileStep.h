// One child process of a build: program, arguments (no shell, no quoting) and
// its environment, or none to inherit the IDE's.
#pragma once

#include <QList>
#include <QProcessEnvironment>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

struct CompileStep
{
    QString program;
    QStringList arguments;
    QSharedPointer<QProcessEnvironment> environment;
};

using CompileStepList = QList<CompileStep>;
