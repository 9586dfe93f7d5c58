#include "Diagnostics.h"

namespace iec2c {

int Diagnostics::addFile(const std::string &path)
{
    m_files.push_back(path);
    return int(m_files.size()) - 1;
}

static std::string location(const std::vector<std::string> &files, const SrcPos &pos)
{
    std::string file = pos.file >= 0 && pos.file < int(files.size()) ? files[pos.file] : "iec2c";
    return file + ":" + std::to_string(pos.line > 0 ? pos.line : 1);
}

void Diagnostics::error(const SrcPos &pos, const std::string &message)
{
    // One report per line and text: recovery can meet the same fault twice.
    std::string line = location(m_files, pos) + ": error: " + message;
    if (!m_lines.empty() && m_lines.back() == line)
        return;
    m_lines.push_back(line);
    ++m_errors;
}

void Diagnostics::warning(const SrcPos &pos, const std::string &message)
{
    m_lines.push_back(location(m_files, pos) + ": warning: " + message);
}

void Diagnostics::fatal(const std::string &message)
{
    m_lines.push_back("iec2c: error: " + message);
    ++m_errors;
}

} // namespace iec2c
