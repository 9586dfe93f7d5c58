// The lines the converter prints after a run.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace plcgen {

// Exit code (0 or -1) and the message text: warnings, errors, verdict.
std::pair<int, std::string> FormatReport(
    const std::vector<std::string> &errors, const std::vector<std::string> &warnings);
// "(line, 'message')" of a validation error.
std::string FormatValidationReport(int line, const std::string &message);

} // namespace plcgen
