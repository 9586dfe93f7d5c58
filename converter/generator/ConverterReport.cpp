/*
 * Turns the collected messages of a run into an exit code and printable text, and formats a
 * validation error with its line.
 */
#include "ConverterReport.h"

#include "ActSeq.h"

namespace plcgen {

std::pair<int, std::string> FormatReport(
    const std::vector<std::string> &errors, const std::vector<std::string> &warnings)
{
    int code = 0;
    std::string text;
    for (const auto &w : warnings)
        text += "warning: " + w + "\n";
    // One error is enough for -1 and the failure verdict; warnings alone leave the code at 0.
    if (!errors.empty()) {
        code = -1;
        for (const auto &e : errors)
            text += "error: " + e + "\n";
        text += "Can't generate program to file!";
    } else {
        text += "Program was successfully generated!";
    }
    return {code, text};
}

std::string FormatValidationReport(int line, const std::string &message)
{
    return "(" + std::to_string(line) + ", " + plcconv::QuotedName(message) + ")";
}

} // namespace plcgen
