// Records read from the PLC library files and the standard-function table.
#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

// Plain value records that carry a block's name, pins and documentation from the library readers
// to the catalogue of blocks.
struct FuncBlockVarPara
{
    QString name;
    QString type;
    QString documentation;
    bool isConfigPar = false;
    QString initialValue;
};

struct FuncBlockPara
{
    QString name;
    QList<FuncBlockVarPara> inputs;
    QList<FuncBlockVarPara> outputs;
    QList<FuncBlockVarPara> inouts;
    QList<FuncBlockVarPara> localVariables;
    QString documentation;
    // Set until a reader clears it for a function. isProgram is a separate flag, so a program's
    // record keeps this one set too.
    bool isFunctionBlock = true;
    bool isLogoFB = false;
    QString returnType;
    bool isProgram = false;
};

struct IECStandardFuncPara
{
    QString funcType;
    QString name;
    qint32 baseInputNo = 0;
    QStringList inputs;
    QString output;
    QString comment;
    bool extensible = false;
    QString filter;
};

// The macro needs the complete type; with it a QVariant can hold the record.
Q_DECLARE_METATYPE(FuncBlockPara)
Q_DECLARE_METATYPE(IECStandardFuncPara)
