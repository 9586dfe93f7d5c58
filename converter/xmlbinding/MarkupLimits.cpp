#include "MarkupLimits.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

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

template<typename Unit> bool MarkupLimits::scan(const Unit *data, size_t size)
{
    if (passed())
        return false;
    const Unit *at = data;
    const Unit *const end = data + size;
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
                if (m_nameLength > MaxNameLength)
                    return fail("an element has a name of more than " + std::to_string(MaxNameLength) + " characters");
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
                            return fail(element() + " has an attribute name of more than "
                                + std::to_string(MaxNameLength) + " characters");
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
                            return fail(element() + " has more than " + std::to_string(MaxAttributes) + " attributes");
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
            return false;
        }
        ++at;
    }
    if (m_state == State::TagName || m_state == State::InTag || m_state == State::Value)
        keepName();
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
