// Formatted text operations: whole-word tests and renames in IL and ST code.
#include "ModelSupport.h"

#include <vector>

namespace plcopen {

namespace {

bool isWordChar(unsigned char c) { return std::isalnum(c) || c == '_' || c >= 0x80; }

// The text upper-cased one character at a time, and for each of its bytes
// (and its end) the offset in `text` of the character it came from: an
// upper-case letter may take more or fewer bytes than its lower-case one.
std::string upperWithOffsets(const std::string &text, std::vector<size_t> &from)
{
    std::string out;
    from.clear();
    for (size_t i = 0; i < text.size();) {
        size_t n = 1;
        while (i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80)
            ++n;
        std::string u = upper(text.substr(i, n));
        from.insert(from.end(), u.size(), i);
        out += u;
        i += n;
    }
    from.push_back(text.size());
    return out;
}

// Calls f(start, end) with the offsets in `text` of every whole-word,
// case-insensitive occurrence.
template<typename F> void forEachWord(const std::string &text, const std::string &word, F f)
{
    if (word.empty())
        return;
    std::vector<size_t> from;
    std::string t = upperWithOffsets(text, from), w = upper(word);
    size_t pos = 0;
    while ((pos = t.find(w, pos)) != std::string::npos) {
        bool before = pos == 0 || !isWordChar(static_cast<unsigned char>(t[pos - 1]));
        size_t end = pos + w.size();
        bool after = end >= t.size() || !isWordChar(static_cast<unsigned char>(t[end]));
        if (before && after) {
            f(from[pos], from[end]);
            pos = end;
        } else {
            ++pos;
        }
    }
}

} // namespace

bool TextHasWord(const std::string &text, const std::string &word)
{
    bool found = false;
    forEachWord(text, word, [&](size_t, size_t) { found = true; });
    return found;
}

std::string RenameWord(const std::string &text, const std::string &oldName, const std::string &newName)
{
    std::string out;
    size_t last = 0;
    forEachWord(text, oldName, [&](size_t start, size_t end) {
        out += text.substr(last, start - last) + newName;
        last = end;
    });
    return out + text.substr(last);
}

void _updateTextClasses()
{
    auto cls = ClassOf("formattedText");
    Attach(cls, "hasblock",
        [](const Args &a) { return Value(TextHasWord(textOr(self(a).call("getanyText")), textOr(arg(a, 1)))); });
    Attach(cls, "updateElementName", [](const Args &a) {
        std::string text = textOr(self(a).call("getanyText"));
        std::string renamed = RenameWord(text, textOr(arg(a, 1)), textOr(arg(a, 2)));
        if (renamed != text)
            self(a).call("setanyText", {Value(renamed)});
        return Value();
    });
}

} // namespace plcopen
