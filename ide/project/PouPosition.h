// A place inside a POU as the build log reports it.
#pragma once

#include <QString>

struct PouPosition
{
    int kind = 0; // 0 a variable, anything else a body element
    int elementId = -1;
    QString variableName;
};
