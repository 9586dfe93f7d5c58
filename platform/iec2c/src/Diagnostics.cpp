#include "Diagnostics.h"

#include <algorithm>

namespace iec2c {

int Diagnostics::addFile(const std::string &path)
{
    m_files.push_back(path);
    return int(m_files.size()) - 1;
}

static std::string fileOf(const std::vector<std::string> &files, const SrcPos &pos)
{
    return pos.file >= 0 && pos.file < int(files.size()) ? files[pos.file] : "iec2c";
}

static int lineOf(const SrcPos &pos) { return pos.line > 0 ? pos.line : 1; }

static std::string location(const std::vector<std::string> &files, const SrcPos &pos)
{
    return fileOf(files, pos) + ":" + std::to_string(lineOf(pos));
}

void Diagnostics::addError(const SrcPos &pos, const std::string &text)
{
    // One report per line and text: recovery can meet the same fault twice.
    if (!m_lines.empty() && m_lines.back().text == text)
        return;
    m_lines.push_back({pos.file, pos.line, text});
    ++m_errors;
}

void Diagnostics::error(const SrcPos &pos, const std::string &message)
{
    addError(pos, location(m_files, pos) + ": error: " + message);
}

void Diagnostics::errorSpan(const SrcPos &pos, int length, const std::string &message)
{
    const std::string line = std::to_string(lineOf(pos));
    const int col = pos.col > 0 ? pos.col : 1;
    addError(pos,
        fileOf(m_files, pos) + ":" + line + "-" + std::to_string(col) + ".." + line + "-"
            + std::to_string(col + (length > 1 ? length - 1 : 0)) + ": error: " + message);
}

void Diagnostics::warning(const SrcPos &pos, const std::string &message)
{
    m_lines.push_back({pos.file, pos.line, location(m_files, pos) + ": warning: " + message});
}

void Diagnostics::fatal(const std::string &message)
{
    m_lines.push_back({-1, 0, "iec2c: error: " + message});
    ++m_errors;
}

} // namespace iec2c

namespace iec2c {
std::vector<std::string> Diagnostics::lines() const
{
    std::vector<Line> sorted = m_lines;
    std::stable_sort(sorted.begin(), sorted.end(),
        [](const Line &a, const Line &b) { return a.file != b.file ? a.file < b.file : a.line < b.line; });
    std::vector<std::string> out;
    for (auto &l : sorted)
        out.push_back(l.text);
    return out;
}
} // namespace iec2c
