// PCRE2 with UTF and UCP, used with the binding's dialect: a match is anchored
// at the first character, "$" also matches before one final line feed, "\w"
// is a Unicode word character.
#pragma once

#include "Value.h"

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace xmlbinding {

class Regex : public ValueObject
{
public:
    // Fails with ValueError carrying PCRE2's message when the pattern is bad.
    explicit Regex(const std::string &pattern);
    ~Regex() override;
    Regex(const Regex &) = delete;
    Regex &operator=(const Regex &) = delete;

    const std::string &pattern() const { return m_pattern; }

    // Anchored match at the start. On success `groups` (when given) receives
    // group 0 and every capture group, absent for groups that did not take part.
    bool match(const std::string &text, std::vector<std::optional<std::string>> *groups = nullptr) const;
    // Removes every match, left to right, without overlap.
    std::string removeAll(const std::string &text) const;

private:
    // The compiled code, translated to machine code at its first match: the
    // schema makes hundreds of patterns and a run matches few of them.
    void *compiled() const;
    // The same anchored when compiled: the machine code cannot anchor a
    // pattern that was compiled without it, and match() anchors every match.
    void *anchored() const;

    std::string m_pattern;
    void *m_code = nullptr;
    mutable std::once_flag m_translated;
    mutable void *m_anchoredCode = nullptr;
    mutable std::once_flag m_anchoredOnce;
};

using RegexPtr = std::shared_ptr<const Regex>;
RegexPtr compileRegex(const std::string &pattern);

} // namespace xmlbinding
