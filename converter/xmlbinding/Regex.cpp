// Wraps PCRE2 behind two lazily prepared forms of one pattern: an anchored one for match() and an
// unanchored one for removeAll(). Each form has its own once_flag, so concurrent first uses
// compile it once and later calls only read it. The width define must come before pcre2.h, which
// picks its 8-bit functions by it.
#define PCRE2_CODE_UNIT_WIDTH 8
#include "Regex.h"

#include "Errors.h"

#include <pcre2.h>

namespace xmlbinding {

namespace {

pcre2_code *compilePattern(const std::string &pattern, uint32_t options)
{
    // The caller owns the returned code. On failure nothing was allocated, and the error names
    // PCRE2's reason and the offset in the pattern.
    int error = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code *code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
        PCRE2_UTF | PCRE2_UCP | options, &error, &offset, nullptr);
    if (!code) {
        PCRE2_UCHAR buffer[256];
        pcre2_get_error_message(error, buffer, sizeof buffer);
        throw ValueError(std::string(reinterpret_cast<char *>(buffer)) + " at position " + std::to_string(offset)
            + " of \"" + pattern + "\"");
    }
    return code;
}

} // namespace

// Anchoring changes no syntax: the anchored compile tells a bad pattern as
// well, and match() is what most patterns are used for.
Regex::Regex(const std::string &pattern) : m_pattern(pattern)
{
    // Compiling here makes a bad pattern fail at construction; the costlier machine code waits for
    // the first match.
    m_anchoredCode = compilePattern(pattern, PCRE2_ANCHORED);
}

Regex::Regex(const std::string &pattern, Deferred) : m_pattern(pattern) { }

void *Regex::anchored() const
{
    // The machine code cannot anchor a pattern compiled without it, hence the
    // anchored compile rather than the option at match time.
    std::call_once(m_anchoredOnce, [this] {
        if (!m_anchoredCode)
            m_anchoredCode = compilePattern(m_pattern, PCRE2_ANCHORED);
        // The result may be ignored: without machine code pcre2_match falls back to its
        // interpreter.
        pcre2_jit_compile(static_cast<pcre2_code *>(m_anchoredCode), PCRE2_JIT_COMPLETE);
    });
    return m_anchoredCode;
}

void *Regex::unanchored() const
{
    // When the compile throws, call_once leaves the flag unset, so a later call tries again and
    // reports the error again.
    std::call_once(m_codeOnce, [this] {
        m_code = compilePattern(m_pattern, 0);
        pcre2_jit_compile(static_cast<pcre2_code *>(m_code), PCRE2_JIT_COMPLETE);
    });
    return m_code;
}

Regex::~Regex()
{
    // Either pointer may still be null when that form was not used; freeing null does nothing.
    pcre2_code_free(static_cast<pcre2_code *>(m_anchoredCode));
    pcre2_code_free(static_cast<pcre2_code *>(m_code));
}

bool Regex::match(const std::string &text, std::vector<std::optional<std::string>> *groups) const
{
    auto *code = static_cast<pcre2_code *>(anchored());
    pcre2_match_data *md = pcre2_match_data_create_from_pattern(code, nullptr);
    int rc = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), 0, 0, md, nullptr);
    // Errors are negative as well, so text that is not valid UTF-8 counts as no match. `groups` is
    // then left as it was.
    bool ok = rc >= 0;
    if (ok && groups) {
        groups->clear();
        // The return code stops at the last group that took part, so the pattern's own count is
        // used: date_model on "2024-01-02" gives five entries, the last one absent.
        uint32_t count = pcre2_get_ovector_count(md);
        uint32_t capture = 0;
        pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &capture);
        PCRE2_SIZE *ov = pcre2_get_ovector_pointer(md);
        for (uint32_t i = 0; i <= capture && i < count; ++i) {
            if (ov[2 * i] == PCRE2_UNSET)
                groups->push_back(std::nullopt);
            else
                groups->push_back(text.substr(ov[2 * i], ov[2 * i + 1] - ov[2 * i]));
        }
    }
    pcre2_match_data_free(md);
    return ok;
}

std::string Regex::removeAll(const std::string &text) const
{
    auto *code = static_cast<pcre2_code *>(unanchored());
    pcre2_match_data *md = pcre2_match_data_create_from_pattern(code, nullptr);
    std::string out;
    size_t pos = 0;
    // "x*" on "axb": an empty match keeps "a", "x" is dropped, an empty match keeps "b", and one
    // more at the end moves pos to 4, which ends the loop with "ab".
    while (pos <= text.size()) {
        int rc = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), pos, 0, md, nullptr);
        if (rc < 0)
            break;
        PCRE2_SIZE *ov = pcre2_get_ovector_pointer(md);
        out.append(text, pos, ov[0] - pos);
        if (ov[1] == ov[0]) {
            // Empty match: keep one character and go on.
            if (ov[0] < text.size())
                out += text[ov[0]];
            pos = ov[0] + 1;
        } else {
            pos = ov[1];
        }
    }
    // pos may be one past the size after an empty match at the end, where append would throw.
    if (pos < text.size())
        out.append(text, pos, std::string::npos);
    pcre2_match_data_free(md);
    return out;
}

RegexPtr compileRegex(const std::string &pattern) { return std::make_shared<const Regex>(pattern); }

RegexPtr compileRegexDeferred(const std::string &pattern)
{
    return std::make_shared<const Regex>(pattern, Regex::Deferred {});
}

} // namespace xmlbinding
