// Formatted text operations: whole-word tests and renames in IL and ST code.
#include "ModelSupport.h"

namespace plcopen {

namespace {

bool isWordChar(unsigned char c) { return std::isalnum(c) || c == '_' || c >= 0x80; }

// Calls f(position) for every whole-word, case-insensitive occurrence.
template<typename F> void forEachWord(const std::string &text, const std::string &word, F f)
{
    if (word.empty())
        return;
    std::string t = upper(text), w = upper(word);
    size_t pos = 0;
    while ((pos = t.find(w, pos)) != std::string::npos) {
        bool before = pos == 0 || !isWordChar(static_cast<unsigned char>(t[pos - 1]));
        size_t end = pos + w.size();
        bool after = end >= t.size() || !isWordChar(static_cast<unsigned char>(t[end]));
        if (before && after) {
            f(pos);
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
    forEachWord(text, word, [&](size_t) { found = true; });
    return found;
}

std::string RenameWord(const std::string &text, const std::string &oldName, const std::string &newName)
{
    std::string out;
    size_t last = 0;
    forEachWord(text, oldName, [&](size_t pos) {
        out += text.substr(last, pos - last) + newName;
        last = pos + oldName.size();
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
