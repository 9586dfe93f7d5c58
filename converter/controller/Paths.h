// Folders and files of the converter, found from the running program's own
// path and never from the working folder.
#pragma once

#include <string>
#include <vector>

namespace plcconv {

std::string AbsFile(const std::string &file);
// Folder part of the canonical absolute path (links resolved where they exist).
std::string AbsDir(const std::string &file);
std::string AbsNeighbourFile(const std::string &file, const std::vector<std::string> &args = {});
std::string AbsParentDir(const std::string &file, int level = 1);

// The folder that holds the running executable (from /proc/self/exe).
std::string ProgramFolder();
// An anchor file inside the program folder, or inside `subfolder` of it.
std::string ProgramAnchor(const std::string &subfolder = {});
// The data folder "plcopen" beside the executable.
std::string DataFolder();

std::string ThirdPartyPath(const std::string &name);
std::string Bpath(const std::vector<std::string> &names);

inline std::string NoTranslate(const std::string &x) { return x; }

} // namespace plcconv
