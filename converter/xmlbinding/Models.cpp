/*
 * Hands out the lexical models as compiled regular expressions, one object per pattern text. A
 * model function asks the table in model() on its first call and keeps the result in a static of
 * its own; modelPtr() goes back to the same table by pattern text, so it shares the object the
 * function returns. MatchesQName and MatchesNCName decide ASCII text by hand and leave the rest to
 * the regular expression, so both paths must accept the same texts.
 */
#include "Models.h"

#include "Errors.h"

#include <map>
#include <mutex>

namespace xmlbinding {

namespace {

const RegexPtr &model(const char *pattern)
{
    static std::map<std::string, RegexPtr> models;
    RegexPtr &slot = models[pattern];
    // A failed compile throws before the slot is filled, so the next call for that pattern tries
    // again.
    if (!slot)
        slot = compileRegex(pattern);
    return slot;
}

} // namespace

#define XB_MODEL(fn, pattern)                                                                                          \
    const Regex &fn()                                                                                                  \
    {                                                                                                                  \
        static const RegexPtr r = model(pattern);                                                                      \
        return *r;                                                                                                     \
    }

// match() anchors the start and the closing "$" the end, so these models judge the whole text
// rather than a prefix of it.
XB_MODEL(Name_model, "([a-zA-Z_\\:][\\w\\.\\-\\:]*)$")
XB_MODEL(Names_model, "([a-zA-Z_\\:][\\w\\.\\-\\:]*(?: [a-zA-Z_\\:][\\w\\.\\-\\:]*)*)$")
XB_MODEL(NMToken_model, "([\\w\\.\\-\\:]*)$")
XB_MODEL(NMTokens_model, "([\\w\\.\\-\\:]*(?: [\\w\\.\\-\\:]*)*)$")
XB_MODEL(QName_model, "((?:[a-zA-Z_][\\w]*:)?[a-zA-Z_][\\w]*)$")
XB_MODEL(QNames_model, "((?:[a-zA-Z_][\\w]*:)?[a-zA-Z_][\\w]*(?: (?:[a-zA-Z_][\\w]*:)?[a-zA-Z_][\\w]*)*)$")
XB_MODEL(NCName_model, "([a-zA-Z_][\\w]*)$")

namespace {
bool nameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool nameChar(char c) { return nameStart(c) || (c >= '0' && c <= '9'); }
// [a-zA-Z_]\w* over [from, to) of ASCII text, where \w is [a-zA-Z0-9_].
bool asciiNCName(const std::string &text, size_t from, size_t to)
{
    // An empty range fails here, which refuses ":a" and "a:" when the parts around a colon are
    // tested.
    if (from >= to || !nameStart(text[from]))
        return false;
    for (size_t i = from + 1; i < to; ++i)
        if (!nameChar(text[i]))
            return false;
    return true;
}
// Where "$" takes the text to end (before one final line feed), or npos
// when a byte outside ASCII leaves it to the regular expression.
size_t asciiEnd(const std::string &text)
{
    // "\w" also takes letters beyond ASCII, which nameChar does not know.
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return std::string::npos;
    // Only one line feed is dropped: "a\n\n" keeps the other, and nameChar then refuses it.
    return !text.empty() && text.back() == '\n' ? text.size() - 1 : text.size();
}
} // namespace

bool MatchesQName(const std::string &text)
{
    const size_t end = asciiEnd(text);
    if (end == std::string::npos)
        return QName_model().match(text);
    // "xs:int\n" has end 6 and colon 2, so [0, 2) and [3, 6) are tested. A second colon lands in
    // the right part and fails there.
    const size_t colon = text.find(':');
    if (colon == std::string::npos || colon >= end)
        return asciiNCName(text, 0, end);
    return asciiNCName(text, 0, colon) && asciiNCName(text, colon + 1, end);
}
bool MatchesNCName(const std::string &text)
{
    const size_t end = asciiEnd(text);
    return end == std::string::npos ? NCName_model().match(text) : asciiNCName(text, 0, end);
}
XB_MODEL(URI_model, "((?:htt(p|ps)://|/)?(?:[\\w.-]*/?)*)$")
XB_MODEL(LANGUAGE_model, "([a-zA-Z]{1,8}(?:-[a-zA-Z0-9]{1,8})*)$")
XB_MODEL(ONLY_ANNOTATION, "((?:annotation )?)")
XB_MODEL(time_model, "([0-9]{2}):([0-9]{2}):([0-9]{2}(?:\\.[0-9]*)?)(?:Z)?$")
XB_MODEL(date_model, "([0-9]{4})-([0-9]{2})-([0-9]{2})((?:[\\-\\+][0-9]{2}:[0-9]{2})|Z)?$")
XB_MODEL(datetime_model,
    "([0-9]{4})-([0-9]{2})-([0-9]{2})[ "
    "T]([0-9]{2}):([0-9]{2}):([0-9]{2}(?:\\.[0-9]*)?)((?:[\\-\\+][0-9]{2}:[0-9]{2})|Z)?$")
XB_MODEL(NAMESPACE_PATTERN, "xmlns(?:\\:[^\\=]*)?=\\\"[^\\\"]*\\\" ")

#undef XB_MODEL

RegexPtr modelPtr(const Regex &m) { return model(m.pattern().c_str()); }

std::pair<std::string, std::string> getIndent(int indent, const std::string &balise)
{
    // Indent 2 with "abc" gives 4 and 4 + 3 + 1 = 8 blanks. A negative count becomes 0 below, as
    // size_t would turn it into a huge length.
    int first = indent * 2;
    // Characters, not bytes: count UTF-8 lead bytes.
    int length = 0;
    for (unsigned char c : balise)
        if ((c & 0xC0) != 0x80)
            ++length;
    int second = first + length + 1;
    return {std::string(size_t(first > 0 ? first : 0), ' '), std::string(size_t(second > 0 ? second : 0), ' ')};
}

Value NotSupportedYet(const std::string &type)
{
    // Building the codec succeeds; the error comes only when it is called.
    return makeCodec([type](const Value &, bool) -> Value {
        throw ValueError(formatMessage("\"%s\" type isn't supported by \"xmlclass\" yet!", type));
    });
}

} // namespace xmlbinding
