// A place inside a POU as the build log reports it.
#pragma once

#include <QString>

struct PouPosition
{
    int kind = 0; // 0 a variable, anything else a body element
    int elementId = -1;
    QString variableName;
    // The block input the error line names ("IN[...]").
    QString inputName;
    // The error line comes from the generated Structured Text ("st:").
    bool hasStLine = false;
    // The ladder network the line names ("network[...]"), from 1; 0 when none.
    int network = 0;
};
