// Checks of project texts before they become Structured Text, so that a name,
// type or address can never carry statements of its own.
#pragma once

#include <string>

namespace plcgen {

bool IsDirectAddress(const std::string &address);
// "%I*", "%Q*" or "%M*".
bool IsIncompleteAddress(const std::string &address);
// Identifier, "ARRAY [l..u,...] OF <type text>", or a string with its
// length: "STRING[c]" or "STRING(c)" with a constant bound c.
bool IsTypeText(const std::string &type);
bool IsTaskInterval(const std::string &interval);

// "line <n>: " for a known line (above 0), else nothing: the start of a located message.
std::string LineOf(int line);

// Throw PLCGenException "<where> <what> [<text>] ..." when the check fails.
void CheckIdentifier(const std::string &where, const std::string &what, const std::string &name, int line = 0);
void CheckAddress(const std::string &where, const std::string &what, const std::string &address);
void CheckTypeText(const std::string &where, const std::string &what, const std::string &type);

// A text value for a STRING (') or WSTRING (") variable: quoted when it has
// no quote at its ends, with the quotes inside escaped by "$".
std::string QuoteStringValue(const std::string &value, char quote);

} // namespace plcgen
