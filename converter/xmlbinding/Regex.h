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
    // Compiled at its first use (and failing there): for the patterns the
    // binding writes itself, of which a run uses few.
    struct Deferred
    {
    };
    Regex(const std::string &pattern, Deferred);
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
    // The pattern compiled anchored, as match() needs it; the first match
    // translates it to machine code.
    void *anchored() const;
    // The pattern compiled unanchored, for removeAll() only.
    void *unanchored() const;

    std::string m_pattern;
    mutable void *m_anchoredCode = nullptr;
    mutable std::once_flag m_anchoredOnce;
    mutable void *m_code = nullptr;
    mutable std::once_flag m_codeOnce;
};

using RegexPtr = std::shared_ptr<const Regex>;
RegexPtr compileRegex(const std::string &pattern);
RegexPtr compileRegexDeferred(const std::string &pattern);

} // namespace xmlbinding
