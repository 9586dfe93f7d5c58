// How messages quote what they name: a huge name or value is cut, so a box stays
// readable and shows at once.
#pragma once

#include <QString>

// A text as a message quotes it: at most 64 characters, a longer one cut with "...".
QString quotedForMessage(const QString &text);
// A message with every quoted part ("...") cut to at most 256 characters and the whole to 2048.
QString shortenedMessage(const QString &text);
// A sentence set into another, in brackets or before more text: without its closing
// full stop (an ellipsis stays).
QString asClause(const QString &sentence);
