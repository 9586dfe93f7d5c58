// Temporary folders of a test program, removed when the program ends.
#pragma once

#include <string>

namespace testfolders {

// A new empty folder named <prefix>-XXXXXX under TMPDIR (or /tmp); empty on failure.
std::string makeTempFolder(const std::string &prefix);

} // namespace testfolders
