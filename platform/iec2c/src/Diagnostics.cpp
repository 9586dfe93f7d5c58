/*
 * Collects messages under the position they belong to and gives them back as sorted text lines.
 * Errors and warnings get their file and line, have overlong words cut by bounded, and must then
 * pass roomFor, which counts per file and keeps a tally of what it turns away. lines adds that
 * tally as one closing message for each file that went over. The error count is kept apart from
 * the stored lines, so errors left out still fail the compile.
 */
#include "Diagnostics.h"

#include <algorithm>
#include <climits>
#include <string_view>

namespace iec2c {

int Diagnostics::addFile(const std::string &path)
{
    m_files.push_back(path);
    return int(m_files.size()) - 1;
}

static std::string fileOf(const std::vector<std::string> &files, const SrcPos &pos)
{
    // A position without a known file is reported under the tool's own name.
    return pos.file >= 0 && pos.file < int(files.size()) ? files[pos.file] : "iec2c";
}

static int lineOf(const SrcPos &pos) { return pos.line > 0 ? pos.line : 1; }

static std::string location(const std::vector<std::string> &files, const SrcPos &pos)
{
    return fileOf(files, pos) + ":" + std::to_string(lineOf(pos));
}

// A message quotes names, literals and addresses of the program: each word
// longer than any real one keeps its start and the marks that close it, so a
// hostile name of a megabyte gives a line of the usual size.
std::string Diagnostics::bounded(const std::string &message)
{
    if (message.size() <= kQuotedMost)
        return message;
    const std::string_view closing = "'\"),;:]";
    std::string out;
    for (size_t start = 0; start <= message.size();) {
        const size_t end = std::min(message.find(' ', start), message.size());
        if (end - start <= kQuotedMost) {
            out.append(message, start, end - start);
        } else {
            // Walks back over at most three closing marks, never into the part kept. A quoted name
            // of 200 letters followed by a colon is 203 characters: 120 stay, then three dots,
            // then the quote and colon, 125 in all.
            size_t close = end;
            while (end - close < 3 && close > start + kQuotedMost && closing.find(message[close - 1]) != closing.npos)
                --close;
            out.append(message, start, kQuotedMost).append("...").append(message, close, end - close);
        }
        if (end < message.size())
            out += ' ';
        start = end + 1;
    }
    return out;
}

bool Diagnostics::roomFor(const SrcPos &pos, bool error)
{
    // Messages without a file take no room and are not limited.
    if (pos.file < 0)
        return true;
    if (m_cuts.size() <= size_t(pos.file))
        m_cuts.resize(size_t(pos.file) + 1);
    Cut &c = m_cuts[size_t(pos.file)];
    if (c.shown < kMessagesPerFile) {
        ++c.shown;
        return true;
    }
    // firstLine belongs to the first message turned away in order of arrival. One error among
    // those cut makes the closing line an error.
    if (c.cut++ == 0)
        c.firstLine = lineOf(pos);
    c.error = c.error || error;
    return false;
}

void Diagnostics::addError(const SrcPos &pos, const std::string &text)
{
    // One report per line and text: recovery can meet the same fault twice.
    if (!m_lines.empty() && m_lines.back().text == text)
        return;
    // Counted before roomFor decides, because compileText judges success by this number.
    ++m_errors;
    if (roomFor(pos, true))
        m_lines.push_back({pos.file, pos.line, text});
}

void Diagnostics::error(const SrcPos &pos, const std::string &message)
{
    addError(pos, location(m_files, pos) + ": error: " + bounded(message));
}

void Diagnostics::errorSpan(const SrcPos &pos, int length, const std::string &message)
{
    const std::string line = std::to_string(lineOf(pos));
    const int col = pos.col > 0 ? pos.col : 1;
    addError(pos,
        fileOf(m_files, pos) + ":" + line + "-" + std::to_string(col) + ".." + line + "-"
            + std::to_string(col + (length > 1 ? length - 1 : 0)) + ": error: " + bounded(message));
}

void Diagnostics::warning(const SrcPos &pos, const std::string &message)
{
    if (roomFor(pos, false))
        m_lines.push_back({pos.file, pos.line, location(m_files, pos) + ": warning: " + bounded(message)});
}

void Diagnostics::fatal(const std::string &message)
{
    // File -1 sorts before the real files, which start at 0.
    m_lines.push_back({-1, 0, "iec2c: error: " + message});
    ++m_errors;
}

} // namespace iec2c

namespace iec2c {
std::vector<std::string> Diagnostics::lines() const
{
    std::vector<Line> sorted = m_lines;
    // after the file's own lines: how many of its messages were left out, from which line on
    for (size_t f = 0; f < m_cuts.size(); ++f)
        if (m_cuts[f].cut > 0)
            sorted.push_back({int(f), INT_MAX,
                location(m_files, {int(f), m_cuts[f].firstLine, 0}) + (m_cuts[f].error ? ": error: " : ": warning: ")
                    + std::to_string(m_cuts[f].cut) + " more messages of this file from this line on are not shown"
                    + " (at most " + std::to_string(kMessagesPerFile) + " a file)"});
    // The sort is stable, so messages on one line keep the order in which they were reported.
    std::stable_sort(sorted.begin(), sorted.end(),
        [](const Line &a, const Line &b) { return a.file != b.file ? a.file < b.file : a.line < b.line; });
    std::vector<std::string> out;
    for (auto &l : sorted)
        out.push_back(l.text);
    return out;
}
} // namespace iec2c
