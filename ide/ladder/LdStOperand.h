// What may stand as an operand in the generated Structured Text: a variable path,
// a direct address or an IEC literal. Anything else could rewrite the program.
#pragma once

#include <QString>

bool isValidStOperand(const QString &text);
