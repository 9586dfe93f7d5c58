#include "MarkupLimits.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>

// The blocks are classified with SSE2, which every x86-64 processor has.
// Elsewhere, or built with NOXA_MARKUP_LIMITS_PORTABLE (as the tests are once
// more), the state machine takes the runs as it did before the blocks: a
// classification unit by unit costs more than it saves.
#if defined(__SSE2__) && !defined(NOXA_MARKUP_LIMITS_PORTABLE)
#include <emmintrin.h>
#define NOXA_MARKUP_LIMITS_SSE2 1
// Where the processor has AVX2 (asked once), the blocks are classified with it.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(NOXA_MARKUP_LIMITS_SSE2_ONLY)
#include <immintrin.h>
#define NOXA_MARKUP_LIMITS_AVX2 1
#endif
#endif

namespace xmlbinding {

namespace {

// Enough of a name to quote it in a message.
constexpr size_t kQuoted = 64;

bool isSpace(unsigned c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool isQuote(unsigned c) { return c == '"' || c == '\''; }

template<typename Unit> unsigned unitOf(Unit u) { return static_cast<std::make_unsigned_t<Unit>>(u); }

// The first `unit` from `from`, or `end`.
const char *find(const char *from, const char *end, unsigned unit)
{
    const void *at = std::memchr(from, int(unit), size_t(end - from));
    return at ? static_cast<const char *>(at) : end;
}
const char16_t *find(const char16_t *from, const char16_t *end, unsigned unit)
{
    return std::find(from, end, char16_t(unit));
}

// What a unit is to the names of a tag.
enum : unsigned char {
    EndsElementName = 1, // a space, '/' or '>'
    EndsAttributeName = 2, // those, '=' and the quotes
    Blank = 4, // a space or '/', between the attributes
    Special = 8, // those, '<', '!' and '?': what does not start an element's name after "<"
};

struct UnitClasses
{
    unsigned char of[256] = {};
    constexpr UnitClasses()
    {
        for (unsigned c : {' ', '\t', '\n', '\r', '/'})
            of[c] = EndsElementName | EndsAttributeName | Blank | Special;
        of[unsigned('>')] = EndsElementName | EndsAttributeName | Special;
        for (unsigned c : {'=', '"', '\''})
            of[c] = EndsAttributeName | Special;
        for (unsigned c : {'<', '!', '?'})
            of[c] = Special;
    }
};

constexpr UnitClasses kClasses;

inline unsigned classOf(unsigned c) { return c < 256 ? kClasses.of[c] : 0; }

// The first unit from `from` of a class in `classes`, or `end`.
template<typename Unit> const Unit *until(const Unit *from, const Unit *end, unsigned classes)
{
    while (from < end && !(classOf(unitOf(*from)) & classes))
        ++from;
    return from;
}

#if defined(NOXA_MARKUP_LIMITS_SSE2)

// A tag with no more units than this from its '<' to its '>' passes no limit:
// neither a name nor the attributes' signs reach past it.
constexpr size_t kShortTag = std::min(MarkupLimits::MaxAttributes, MarkupLimits::MaxNameLength);

// The blocks of units the fast scan takes, and their masks: bit k of a mask
// for unit k of the block. They are classified kBatch at a time.
constexpr size_t kBlock = 64;
constexpr size_t kBatch = 16;

struct Masks
{
    // '<', '>' and the quotes: what ends the text, a value, a tag, a
    // comment, CDATA or an instruction.
    uint64_t stops = 0;
    // '<', '>', '/' and the units up to the space (the blanks, and control
    // units that only look like them): what may end an element's name.
    uint64_t nameEnds = 0;
};

#if defined(__GNUC__)
#define NOXA_HOT __attribute__((always_inline))
#define NOXA_COLD __attribute__((noinline))
#else
#define NOXA_HOT
#define NOXA_COLD
#endif

inline size_t lowest(uint64_t bits)
{
#if defined(__GNUC__)
    return size_t(unsigned(__builtin_ctzll(bits)));
#else
    size_t n = 0;
    for (; !(bits & 1); bits >>= 1)
        ++n;
    return n;
#endif
}

inline __m128i sixteen(const char *at) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(at)); }
// Sixteen UTF-16 units as bytes: ASCII as it is, every other unit 0x7f or 0x80,
// which are in none of the masks.
inline __m128i sixteen(const char16_t *at)
{
    return _mm_packs_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(at)),
        _mm_loadu_si128(reinterpret_cast<const __m128i *>(at + 8)));
}

inline uint64_t bitsOf(__m128i bytes) { return uint64_t(unsigned(_mm_movemask_epi8(bytes))); }

// The sum of the bytes.
inline size_t sum(__m128i bytes)
{
    const __m128i halves = _mm_sad_epu8(bytes, _mm_setzero_si128());
    return size_t(_mm_cvtsi128_si32(halves)) + size_t(_mm_cvtsi128_si32(_mm_unpackhi_epi64(halves, halves)));
}

// The masks of `count` blocks (kBatch at most) from `units` into `masks`,
// their line breaks added to `total`.
template<typename Unit> void classify(const Unit *units, size_t count, Masks *masks, size_t &total)
{
    const __m128i angle = _mm_set1_epi8('>'), two = _mm_set1_epi8(2), quote = _mm_set1_epi8('"'),
                  apostrophe = _mm_set1_epi8('\''), slash = _mm_set1_epi8('/'), space = _mm_set1_epi8(' '),
                  lineBreak = _mm_set1_epi8('\n');
    // The line breaks in a sum of bytes: four a block at most.
    static_assert(kBatch * 4 < 256, "a byte of the sum overflows");
    __m128i breaks = _mm_setzero_si128();
    for (size_t b = 0; b < count; ++b, units += kBlock) {
        Masks m;
        for (unsigned k = 0; k < kBlock; k += 16) {
            const __m128i v = sixteen(units + k);
            // '<' or '>': the same but for bit 1.
            const __m128i angles = _mm_cmpeq_epi8(_mm_or_si128(v, two), angle);
            const __m128i quotes = _mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, apostrophe));
            const __m128i blanks = _mm_or_si128(_mm_cmpeq_epi8(_mm_min_epu8(v, space), v), _mm_cmpeq_epi8(v, slash));
            m.stops |= bitsOf(_mm_or_si128(angles, quotes)) << k;
            m.nameEnds |= bitsOf(_mm_or_si128(angles, blanks)) << k;
            breaks = _mm_sub_epi8(breaks, _mm_cmpeq_epi8(v, lineBreak));
        }
        masks[b] = m;
    }
    total += sum(breaks);
}

#if defined(NOXA_MARKUP_LIMITS_AVX2)

#define NOXA_AVX2 __attribute__((target("avx2,popcnt")))

NOXA_AVX2 inline __m256i thirtyTwo(const char *at) { return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(at)); }
// As sixteen(), in the order of the units: the packing goes by halves.
NOXA_AVX2 inline __m256i thirtyTwo(const char16_t *at)
{
    const __m256i packed = _mm256_packs_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(at)),
        _mm256_loadu_si256(reinterpret_cast<const __m256i *>(at + 16)));
    return _mm256_permute4x64_epi64(packed, 0xd8);
}

NOXA_AVX2 inline uint64_t bitsOf(__m256i bytes) { return uint64_t(unsigned(_mm256_movemask_epi8(bytes))); }

// classify() with AVX2.
template<typename Unit> NOXA_AVX2 void classifyAvx2(const Unit *units, size_t count, Masks *masks, size_t &total)
{
    const __m256i angle = _mm256_set1_epi8('>'), two = _mm256_set1_epi8(2), quote = _mm256_set1_epi8('"'),
                  apostrophe = _mm256_set1_epi8('\''), slash = _mm256_set1_epi8('/'), space = _mm256_set1_epi8(' '),
                  lineBreak = _mm256_set1_epi8('\n');
    for (size_t b = 0; b < count; ++b, units += kBlock) {
        Masks m;
        uint64_t breaks = 0;
        for (unsigned k = 0; k < kBlock; k += 32) {
            const __m256i v = thirtyTwo(units + k);
            const __m256i angles = _mm256_cmpeq_epi8(_mm256_or_si256(v, two), angle);
            const __m256i quotes = _mm256_or_si256(_mm256_cmpeq_epi8(v, quote), _mm256_cmpeq_epi8(v, apostrophe));
            const __m256i blanks
                = _mm256_or_si256(_mm256_cmpeq_epi8(_mm256_min_epu8(v, space), v), _mm256_cmpeq_epi8(v, slash));
            m.stops |= bitsOf(_mm256_or_si256(angles, quotes)) << k;
            m.nameEnds |= bitsOf(_mm256_or_si256(angles, blanks)) << k;
            breaks |= bitsOf(_mm256_cmpeq_epi8(v, lineBreak)) << k;
        }
        masks[b] = m;
        total += size_t(_mm_popcnt_u64(breaks));
    }
}

bool withAvx2()
{
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
    }();
    return has;
}

#undef NOXA_AVX2

#endif

// The line breaks from `from` to `to`.
template<typename Unit> size_t lineBreaks(const Unit *from, const Unit *to)
{
    size_t count = 0;
    const __m128i lineBreak = _mm_set1_epi8('\n');
    while (to - from >= 16) {
        // Each byte of the sum takes 255 line breaks at most.
        const Unit *const stop = from + std::min<size_t>(size_t(to - from) / 16, 255) * 16;
        __m128i breaks = _mm_setzero_si128();
        for (; from < stop; from += 16)
            breaks = _mm_sub_epi8(breaks, _mm_cmpeq_epi8(sixteen(from), lineBreak));
        count += sum(breaks);
    }
    return count + size_t(std::count(from, to, Unit('\n')));
}

#endif

} // namespace

MarkupLimits MarkupLimits::unitByUnit()
{
    MarkupLimits limits;
    limits.m_runs = false;
    return limits;
}

std::string MarkupLimits::element() const
{
    return "the element '" + m_element + (m_element.size() >= kQuoted ? "...'" : "'");
}

bool MarkupLimits::fail(const std::string &what)
{
    m_reason = what;
    m_failure = "line " + std::to_string(m_line) + ": " + what;
    return false;
}

void MarkupLimits::nameUnit()
{
    if (!m_inName) {
        m_inName = true;
        m_nameLength = 0;
    }
    ++m_nameLength;
}

bool MarkupLimits::step(unsigned c, unsigned last, unsigned beforeLast)
{
    switch (m_state) {
    case State::Text:
        if (c == '<')
            m_state = State::Open;
        break;
    case State::Open:
        if (c == '!') {
            m_state = State::Bang;
        } else if (c == '?') {
            m_state = State::Instruction;
        } else if (c == '/') {
            m_state = State::EndTag;
        } else if (isSpace(c) || c == '>' || c == '<' || c == '=' || isQuote(c)) {
            m_state = c == '<' ? State::Open : State::Text;
        } else {
            m_state = State::TagName;
            m_attributes = 0;
            m_nameLength = 1;
            m_element.assign(1, c < 0x80 ? char(c) : '?');
        }
        break;
    case State::Bang:
        m_state = c == '-' ? State::BangDash : c == '[' ? State::CData : State::Doctype;
        m_subset = false;
        break;
    case State::BangDash:
        m_state = c == '-' ? State::Comment : State::Doctype;
        break;
    case State::Comment:
        if (c == '>' && last == '-' && beforeLast == '-')
            m_state = State::Text;
        break;
    case State::CData:
        if (c == '>' && last == ']' && beforeLast == ']')
            m_state = State::Text;
        break;
    case State::Instruction:
        if (c == '>' && last == '?')
            m_state = State::Text;
        break;
    case State::EndTag:
        if (c == '>')
            m_state = State::Text;
        break;
    case State::TagName:
        if (c == '>') {
            m_state = State::Text;
        } else if (isSpace(c) || c == '/') {
            m_state = State::InTag;
            m_inName = false;
        } else if (++m_nameLength > MaxNameLength) {
            return fail("an element has a name of more than " + std::to_string(MaxNameLength) + " characters");
        } else if (m_element.size() < kQuoted) {
            m_element += c < 0x80 ? char(c) : '?';
        }
        break;
    case State::InTag:
        if (isQuote(c)) {
            m_state = State::Value;
            m_quote = c;
            m_inName = false;
        } else if (c == '=') {
            m_inName = false;
            if (++m_attributes > MaxAttributes)
                return fail(element() + " has more than " + std::to_string(MaxAttributes) + " attributes");
        } else if (c == '>') {
            m_state = State::Text;
        } else if (isSpace(c) || c == '/') {
            m_inName = false;
        } else {
            nameUnit();
            if (m_nameLength > MaxNameLength)
                return fail(element() + " has an attribute name of more than " + std::to_string(MaxNameLength)
                    + " characters");
        }
        break;
    case State::Value:
        if (c == m_quote)
            m_state = State::InTag;
        break;
    case State::Doctype:
        if (isQuote(c)) {
            m_state = State::DoctypeLiteral;
            m_quote = c;
            m_literalTag = false;
        } else if (c == '-' && last == '-' && beforeLast == '!') {
            m_state = State::DoctypeComment;
        } else if (c == '?' && last == '<') {
            m_state = State::DoctypeInstruction;
        } else if (c == '[') {
            m_subset = true;
        } else if (c == ']') {
            m_subset = false;
        } else if (c == '>' && !m_subset) {
            m_state = State::Text;
        }
        break;
    case State::DoctypeLiteral:
        // An entity's text may hold markup, which the parser reads where the entity is referenced.
        if (c == m_quote) {
            m_state = State::Doctype;
        } else if (c == '<') {
            m_literalTag = true;
            m_attributes = 0;
        } else if (c == '>') {
            m_literalTag = false;
        } else if (c == '=' && m_literalTag && ++m_attributes > MaxAttributes) {
            return fail("markup in the document type has more than " + std::to_string(MaxAttributes) + " attributes");
        }
        break;
    case State::DoctypeComment:
        if (c == '>' && last == '-' && beforeLast == '-')
            m_state = State::Doctype;
        break;
    case State::DoctypeInstruction:
        if (c == '>' && last == '?')
            m_state = State::Doctype;
        break;
    }
    return true;
}

template<typename Unit> const Unit *MarkupLimits::over(const Unit *at, const Unit *end, unsigned unit)
{
    // Most runs are short (values, the text between tags): a plain loop;
    // the rest of a long one, a library search.
    const Unit *near = end - at > 32 ? at + 32 : end;
    for (; at < near; ++at) {
        const unsigned c = unitOf(*at);
        if (c == unit)
            return at;
        if (c == '\n')
            ++m_line;
    }
    if (at == end)
        return end;
    const Unit *found = find(at, end, unit);
    m_line += size_t(std::count(at, found, Unit('\n')));
    return found;
}

template<bool ToBlocks, typename Unit>
const Unit *MarkupLimits::exact(const Unit *data, const Unit *at, const Unit *const end)
{
    // The start of the name of the element whose tag is read, when it starts
    // in this piece and is not yet in m_element.
    const Unit *name = nullptr;
    // Appends the units to the quoted start of the name.
    const auto quote = [this](const Unit *from, const Unit *to) {
        for (; from < to && m_element.size() < kQuoted; ++from)
            m_element += unitOf(*from) < 0x80 ? char(*from) : '?';
    };
    const auto keepName = [&] {
        if (name)
            quote(name, until(name, end, EndsElementName));
        name = nullptr;
    };
    // The two units before `u`, in this piece or the pieces before.
    const auto last = [&](const Unit *u) { return u > data ? unitOf(u[-1]) : m_last; };
    const auto beforeLast = [&](const Unit *u) {
        return u - data > 1 ? unitOf(u[-2]) : u > data ? m_last : m_beforeLast;
    };
    while (at < end) {
        if (ToBlocks && byBlocks(m_state))
            return at;
        // What the state machine would take unit by unit without a change
        // but to a count (text, values, names, comments: most of a
        // document) is taken here whole; every other unit goes through it.
        if (m_runs) {
            switch (m_state) {
            case State::Text:
            case State::Value:
            case State::EndTag:
            case State::Comment:
            case State::CData:
            case State::Instruction:
                at = over(at, end, m_state == State::Text ? '<' : m_state == State::Value ? m_quote : '>');
                if (at == end)
                    continue;
                if (m_state == State::Text || m_state == State::Value || m_state == State::EndTag) {
                    // Their end changes the state, whatever came before it.
                    m_state = m_state == State::Text ? State::Open
                        : m_state == State::Value    ? State::InTag
                                                     : State::Text;
                    ++at;
                    continue;
                }
                break;
            case State::Open:
                // The start of an element's name, taken with the rest of it below.
                if (!(classOf(unitOf(*at)) & Special)) {
                    m_state = State::TagName;
                    m_attributes = 0;
                    m_nameLength = 0;
                    m_element.clear();
                    continue;
                }
                if (unitOf(*at) == '/') {
                    m_state = State::EndTag;
                    ++at;
                    continue;
                }
                break;
            case State::TagName: {
                const Unit *to = until(at, end, EndsElementName);
                if (m_nameLength == 0) {
                    // Quoted only in a refusal: kept when the piece ends inside the tag.
                    name = at;
                    m_element.clear();
                } else {
                    quote(at, to);
                }
                m_nameLength += size_t(to - at);
                if (m_nameLength > MaxNameLength) {
                    fail("an element has a name of more than " + std::to_string(MaxNameLength) + " characters");
                    return nullptr;
                }
                at = to;
                if (at == end)
                    continue;
                const unsigned c = unitOf(*at++);
                if (c == '\n')
                    ++m_line;
                m_state = c == '>' ? State::Text : State::InTag;
                m_inName = false;
                continue;
            }
            case State::InTag:
                // The attributes of a start tag, up to its end or the piece's.
                while (at < end && m_state == State::InTag) {
                    const unsigned c = unitOf(*at);
                    const unsigned kind = classOf(c);
                    if (!(kind & EndsAttributeName)) {
                        const Unit *to = until(at + 1, end, EndsAttributeName);
                        if (!m_inName) {
                            m_inName = true;
                            m_nameLength = 0;
                        }
                        m_nameLength += size_t(to - at);
                        if (m_nameLength > MaxNameLength) {
                            keepName();
                            fail(element() + " has an attribute name of more than " + std::to_string(MaxNameLength)
                                + " characters");
                            return nullptr;
                        }
                        at = to;
                    } else if (kind & Blank) {
                        if (c == '\n')
                            ++m_line;
                        m_inName = false;
                        ++at;
                    } else if (isQuote(c)) {
                        // The value, whole when it ends in this piece.
                        m_inName = false;
                        const Unit *close = over(at + 1, end, c);
                        if (close == end) {
                            m_state = State::Value;
                            m_quote = c;
                        }
                        at = close == end ? end : close + 1;
                    } else if (c == '=') {
                        m_inName = false;
                        if (++m_attributes > MaxAttributes) {
                            keepName();
                            fail(element() + " has more than " + std::to_string(MaxAttributes) + " attributes");
                            return nullptr;
                        }
                        ++at;
                    } else { // '>'
                        m_state = State::Text;
                        ++at;
                    }
                }
                continue;
            default:
                break;
            }
        }
        const unsigned c = unitOf(*at);
        if (c == '\n')
            ++m_line;
        if (m_state == State::Open)
            name = nullptr; // another tag
        if (!step(c, last(at), beforeLast(at))) {
            keepName();
            return nullptr;
        }
        ++at;
    }
    if (m_state == State::TagName || m_state == State::InTag || m_state == State::Value)
        keepName();
    return end;
}

bool MarkupLimits::byBlocks(State state)
{
    return state == State::Text || state == State::EndTag || state == State::Comment || state == State::CData
        || state == State::Instruction;
}

#if defined(NOXA_MARKUP_LIMITS_SSE2)

template<typename Unit> bool MarkupLimits::blocks(const Unit *const data, const Unit *const end)
{
    // A state machine of its own over the masks of one block after another.
    // Each label below takes the next unit of its mask after `at`, the offset
    // in the block of the last unit taken, or goes on in the next block where
    // this one has none. The stops are taken in order: `rest` holds those
    // after `at`.
    const size_t size = size_t(end - data);
    State state = m_state;
    size_t base = 0; // the block's first unit
    // Its units; the last block's a copy, after which stand units of a name,
    // so that the unit after any of the block's can be read.
    const Unit *block = data;
    Unit padded[kBlock + 1];
    uint64_t stops = 0, nameEnds = 0; // its masks
    uint64_t rest = 0, bits = 0;
    size_t at = 0;
    size_t tag = 0; // the '<' of the start tag read
    size_t resume = 0; // where exact() starts
    unsigned quote = 0, last = 0, beforeLast = 0;
    // The blocks are classified some at a time, from `first`, and their line
    // breaks counted, up to `counted`; those that exact() reads again are
    // taken off.
    Masks masks[kBatch];
    size_t first = 0, held = 0;
    const Unit *counted = data;
#if defined(NOXA_MARKUP_LIMITS_AVX2)
    const bool avx2 = withAvx2();
    const auto classifyAll = [&](const Unit *units, size_t count, Masks *into) {
        if (avx2)
            classifyAvx2(units, count, into, m_line);
        else
            classify(units, count, into, m_line);
    };
#else
    const auto classifyAll
        = [&](const Unit *units, size_t count, Masks *into) { classify(units, count, into, m_line); };
#endif
    const auto classifyFrom = [&](size_t from) NOXA_COLD {
        first = from;
        held = std::min(kBatch, (size - from + kBlock - 1) / kBlock);
        // All but the last block of the piece in place.
        const size_t whole = std::min(held, (size - from - 1) / kBlock);
        classifyAll(data + from, whole, masks);
        if (whole < held) {
            std::fill(std::copy(data + from + whole * kBlock, end, padded), padded + kBlock + 1, Unit('a'));
            classifyAll(padded, 1, masks + whole);
        }
        counted = std::min(data + from + held * kBlock, end);
    };
    // The block from `base`, classified.
    const auto load = [&]() NOXA_HOT {
        if (base - first >= held * kBlock)
            classifyFrom(base);
        const Masks &m = masks[(base - first) / kBlock];
        stops = m.stops;
        nameEnds = m.nameEnds;
        block = size - base > kBlock ? data + base : padded;
    };
    // To the next block; false at the end of the piece.
    const auto next = [&]() NOXA_HOT {
        base += kBlock;
        if (base >= size)
            return false;
        load();
        rest = stops;
        return true;
    };
    // Whether the tag read may pass a limit in the next block.
    const auto mayPass = [&] { return base + 2 * kBlock - tag > kShortTag; };

    if (!byBlocks(state))
        goto exactly;
    // At `resume`, in a state of the blocks, with the lines counted up to it.
enter:
    base = resume & ~(kBlock - 1);
    if (base - first < held * kBlock) {
        m_line += lineBreaks(data + resume, counted);
    } else {
        classifyFrom(base);
        m_line -= lineBreaks(data + base, data + resume);
    }
    load();
    at = resume - base;
    rest = stops >> at << at;
    switch (state) {
    case State::Text:
        goto text;
    case State::EndTag:
        goto endTag;
    default:
        last = state == State::Comment ? '-' : state == State::CData ? ']' : '?';
        beforeLast = state == State::Instruction ? 0 : last;
        goto closing;
    }

text:
    if (!rest) {
        if (next())
            goto text;
        m_state = State::Text;
        return true;
    }
    at = lowest(rest);
    rest &= rest - 1;
    if (unitOf(block[at]) != '<')
        goto text;
    {
        // The unit after '<' (after the piece's last, a unit of a name: the
        // tag is cut, and exact() finds '<' where the piece ends).
        const unsigned c = unitOf(block[at + 1]);
        if (!(classOf(c) & Special)) {
            tag = base + at;
            goto name;
        }
        if (c == '/')
            goto endTag;
        if (c == '?') {
            state = State::Instruction;
            last = '?';
            beforeLast = 0;
            goto closing;
        }
        if (c == '!') {
            state = State::Bang;
            resume = base + at + 2;
            goto exactly;
        }
        goto text; // '<' again, or no tag
    }

    // A start tag: its name, then its values, up to its end.
name:
    bits = nameEnds & (~uint64_t(1) << at);
nameBits:
    if (!bits) {
        if (mayPass())
            goto longTag;
        if (!next())
            goto cutTag;
        bits = nameEnds;
        goto nameBits;
    }
    at = lowest(bits);
    if (!(classOf(unitOf(block[at])) & EndsElementName))
        goto name; // '<' or a control unit
    rest = stops & (~uint64_t(1) << at);
    if (unitOf(block[at]) == '>')
        goto text;
attributes:
    if (!rest) {
        if (mayPass())
            goto longTag;
        if (!next())
            goto cutTag;
        goto attributes;
    }
    at = lowest(rest);
    rest &= rest - 1;
    quote = unitOf(block[at]);
    if (quote == '>')
        goto text;
    if (quote == '<')
        goto attributes;
value:
    if (!rest) {
        if (mayPass())
            goto longTag;
        if (!next())
            goto cutTag;
        goto value;
    }
    at = lowest(rest);
    rest &= rest - 1;
    if (unitOf(block[at]) != quote)
        goto value;
    goto attributes;
longTag:
    // A tag that may pass a limit: counted from its start.
    state = State::Open;
    resume = tag + 1;
    goto exactly;
cutTag:
    // A tag that goes on in the next piece: its counts so far, from its start.
    m_line -= lineBreaks(data + tag + 1, end);
    m_state = State::Open;
    return exact<false>(data, data + tag + 1, end) != nullptr;

endTag:
    if (!rest) {
        if (next())
            goto endTag;
        m_state = State::EndTag;
        return true;
    }
    at = lowest(rest);
    rest &= rest - 1;
    if (unitOf(block[at]) != '>')
        goto endTag;
    goto text;

closing:
    // Of a comment, CDATA or an instruction: "-->", "]]>" or "?>".
    if (!rest) {
        if (next())
            goto closing;
        m_state = state;
        return true;
    }
    at = lowest(rest);
    rest &= rest - 1;
    if (unitOf(block[at]) != '>')
        goto closing;
    {
        const size_t close = base + at;
        if ((close > 0 ? unitOf(data[close - 1]) : m_last) != last
            || (beforeLast
                && (close > 1          ? unitOf(data[close - 2])
                           : close > 0 ? m_last
                                       : m_beforeLast)
                    != beforeLast))
            goto closing;
    }
    goto text;

exactly:
    // The lines up to `resume`.
    if (data + resume < counted)
        m_line -= lineBreaks(data + resume, counted);
    else
        m_line += lineBreaks(counted, data + resume);
    m_state = state;
    if (const Unit *const to = exact<true>(data, data + resume, end)) {
        resume = size_t(to - data);
        state = m_state;
        if (resume < size)
            goto enter;
        return true;
    }
    return false;
}

#endif

template<typename Unit> bool MarkupLimits::scan(const Unit *data, size_t size)
{
    if (passed())
        return false;
    const Unit *const end = data + size;
#if defined(NOXA_MARKUP_LIMITS_SSE2)
    if (m_runs ? !blocks(data, end) : !exact<false>(data, data, end))
        return false;
#else
    if (!exact<false>(data, data, end))
        return false;
#endif
    if (size > 1)
        m_beforeLast = unitOf(end[-2]);
    else if (size == 1)
        m_beforeLast = m_last;
    if (size > 0)
        m_last = unitOf(end[-1]);
    return true;
}

bool MarkupLimits::feed(const char *data, size_t size) { return scan(data, size); }

bool MarkupLimits::feed(const char16_t *data, size_t size) { return scan(data, size); }

} // namespace xmlbinding
