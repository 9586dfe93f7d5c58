// Fuzz target of the markup scan: any bytes, as UTF-8 and as UTF-16, whole and
// cut into pieces of sizes the input chooses, must get from the fast scan the
// verdict, the message and the line of the scan that takes every unit alone.
#include "MarkupLimits.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using xmlbinding::MarkupLimits;

namespace {

template<typename Unit> void agree(const std::basic_string<Unit> &text, const std::vector<size_t> &pieces)
{
    MarkupLimits reference = MarkupLimits::unitByUnit();
    reference.feed(text.data(), text.size());
    MarkupLimits whole;
    whole.feed(text.data(), text.size());
    MarkupLimits cut;
    size_t at = 0;
    for (size_t i = 0; at < text.size(); ++i) {
        const size_t size = std::min(pieces.empty() ? text.size() : pieces[i % pieces.size()], text.size() - at);
        cut.feed(text.data() + at, size);
        at += size;
    }
    for (const MarkupLimits *fast : {&whole, &cut})
        if (fast->failure() != reference.failure() || fast->reason() != reference.reason()
            || fast->line() != reference.line() || fast->passed() != reference.passed())
            __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The first bytes choose the pieces' sizes (1 to 256, or 0: all in one),
    // up to a byte 0xff; the rest is the text.
    std::vector<size_t> pieces;
    size_t at = 0;
    for (; at < size && at < 8 && data[at] != 0xff; ++at)
        if (data[at])
            pieces.push_back(data[at]);
    if (at < size && data[at] == 0xff)
        ++at;
    const std::string text(reinterpret_cast<const char *>(data) + at, size - at);
    agree(text, pieces);
    // UTF-16: each byte a unit, and each pair of bytes a unit, so that units
    // above 0xff stand among the markup.
    agree(std::u16string(text.begin(), text.end()), pieces);
    std::u16string pairs;
    for (size_t i = 0; i + 1 < text.size(); i += 2) {
        const unsigned high = static_cast<unsigned char>(text[i]), low = static_cast<unsigned char>(text[i + 1]);
        // A byte below 0x20 before a unit makes it a unit of its own above 0xff.
        pairs += high < 0x20 ? char16_t((high << 11) | (low << 1) | 0x100) : char16_t(high);
        if (high >= 0x20)
            pairs += char16_t(low);
    }
    agree(pairs, pieces);
    return 0;
}
