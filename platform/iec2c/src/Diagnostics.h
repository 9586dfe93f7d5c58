// Error and warning lines in the form the IDE parses: "<file>:<line>: error: <text>".
#pragma once

#include "Ast.h"

#include <string>
#include <vector>

namespace iec2c {

class Diagnostics
{
public:
    int addFile(const std::string &path);
    const std::string &fileName(int index) const { return m_files.at(index); }

    void error(const SrcPos &pos, const std::string &message);
    // "<file>:<line>-<col>..<line>-<col>: error: <message>", for faults within one token
    void errorSpan(const SrcPos &pos, int length, const std::string &message);
    void warning(const SrcPos &pos, const std::string &message);
    void fatal(const std::string &message); // no position (files, options)

    int errorCount() const { return m_errors; }

    // The longest word of the input a message quotes whole.
    static constexpr size_t kQuotedMost = 120;
    // The message with each longer word cut to its start and closing marks.
    static std::string bounded(const std::string &message);
    // The most messages one file gives; one line says how many more there were.
    static constexpr int kMessagesPerFile = 100;
    std::vector<std::string> lines() const; // in source order: file, then line

private:
    void addError(const SrcPos &pos, const std::string &text);
    bool roomFor(const SrcPos &pos, bool error); // false: the file has given its most
    std::vector<std::string> m_files;
    struct Cut
    {
        int shown = 0, cut = 0, firstLine = 0;
        bool error = false;
    };
    std::vector<Cut> m_cuts; // by file
    struct Line
    {
        int file, line;
        std::string text;
    };
    std::vector<Line> m_lines;
    int m_errors = 0;
};

} // namespace iec2c
