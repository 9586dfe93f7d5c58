// What the controller configuration hands the IO-mapping branch: one entry per
// mapping ("Local" or an expansion module) with its mapped channels.
#pragma once

#include <QList>
#include <QPair>
#include <QString>

struct IoMappingVarInfo
{
    QString name;
    QString type;
    QString address;
    QString description;
    QString attribute;
    QString initValue;
};

using IoMappingEntry = QPair<QString, QList<IoMappingVarInfo>>;
