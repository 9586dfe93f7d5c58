// Writing the program and its table so that no run leaves a half-written file.
#pragma once

#include <string>

namespace plcconv {

// Writes `text` to a temporary file beside `path`, then renames it over
// `path`. Throws std::system_error when the file cannot be written.
void WriteFileReplacing(const std::string &path, const std::string &text);

// Removes the program file and its ".lst" table of an earlier run, so that a
// failed run leaves no stale program behind.
void RemoveProgramFiles(const std::string &programPath);

std::string TablePath(const std::string &programPath);

} // namespace plcconv
