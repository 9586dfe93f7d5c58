// Whole-file text reading and replacing, as the generator needs them.
#pragma once

#include <string>

namespace tabwright {

// Joins a folder and a file name with one "/".
std::string joinPath(const std::string &folder, const std::string &name);

// Reads the whole file; every CR LF, LF or CR becomes one "\n".
// Returns false and sets error when the file cannot be read.
bool readTextFile(const std::string &path, std::string &text, std::string &error);

// Writes text with every "\n" as CR LF. The text goes to a temporary file
// beside the target first and replaces it only when complete, so a failed
// write leaves an earlier file untouched and no half-written one behind.
bool replaceTextFileCrLf(const std::string &path, const std::string &text, std::string &error);

} // namespace tabwright
