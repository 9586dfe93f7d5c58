// The pin-level description of one callable block.
#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include "LibraryRecords.h"
#include "variables/Variable.h"

// Describes a callable block as one plain value, whether it comes from a library or from the
// project. The static factories set kind and isFunctionBlock together, and the names in inputs and
// outputs then serve as keys for the pin lookups.
class PlcFc;
class PlcFb;

struct BlockDescription
{
    enum Kind {
        NotRegistered = 0,
        LibraryFunction = 1,
        LibraryFunctionBlock = 2,
        ProjectFunction = 3,
        ProjectFunctionBlock = 4
    };

    QString name;
    qint32 kind = NotRegistered;
    bool isFunctionBlock = false;
    bool extensible = false;
    qint32 baseInputNumber = 1;
    QString extensionType;
    // Counted only by fromStandardFunction; the other three factories leave the default of 2,
    // whatever pins they add.
    qint32 inputCount = 2;
    QStringList inputs;
    QStringList outputs;
    // None of the four factories sets this, so it stays false until the holder of the description
    // changes it.
    bool isUserLibrary = false;
    bool isLogoFB = false;
    QStringList configParams;
    QString commentText;
    QMap<QString, Variable> pinsByName;
    QList<Variable> pinList;
    // Tool-tips taken from the pin's own kind before it is stored as a plain value.
    QMap<QString, QString> pinToolTips;

    QList<Variable> pins() const { return pinList; }
    QString comment() const { return commentText; }
    QString pinToolTip(const QString &pin) const;
    QString pinType(const QString &pin) const;
    QString pinInitValue(const QString &pin) const;
    bool isProjectPou() const { return kind == ProjectFunction || kind == ProjectFunctionBlock; }

    static BlockDescription fromStandardFunction(const IECStandardFuncPara &record);
    static BlockDescription fromLibraryBlock(const FuncBlockPara &record);
    static BlockDescription fromFunction(const PlcFc &pou);
    static BlockDescription fromFunctionBlock(const PlcFb &pou);

private:
    void addPin(const Variable &pin);
};
