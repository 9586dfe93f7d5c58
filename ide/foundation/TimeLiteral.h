// The full form of an IEC TIME literal with all five units.
#pragma once

#include <QString>

// "T#0d0h0m0s0ms" when the text is not a TIME literal of the accepted shape;
// matched, when given, tells which of the two it was.
QString normalizeTimeLiteral(const QString &text, bool *matched = nullptr);
