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

const char *nextOpen(const char *from, const char *end)
{
    const void *at = std::memchr(from, '<', size_t(end - from));
    return at ? static_cast<const char *>(at) : end;
}
const char16_t *nextOpen(const char16_t *from, const char16_t *end) { return std::find(from, end, u'<'); }

} // namespace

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

bool MarkupLimits::step(unsigned c)
{
    const auto element = [this] { return "the element '" + m_element + (m_element.size() >= kQuoted ? "...'" : "'"); };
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
        if (c == '>' && m_last == '-' && m_beforeLast == '-')
            m_state = State::Text;
        break;
    case State::CData:
        if (c == '>' && m_last == ']' && m_beforeLast == ']')
            m_state = State::Text;
        break;
    case State::Instruction:
        if (c == '>' && m_last == '?')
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
        } else if (c == '-' && m_last == '-' && m_beforeLast == '!') {
            m_state = State::DoctypeComment;
        } else if (c == '?' && m_last == '<') {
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
        if (c == '>' && m_last == '-' && m_beforeLast == '-')
            m_state = State::Doctype;
        break;
    case State::DoctypeInstruction:
        if (c == '>' && m_last == '?')
            m_state = State::Doctype;
        break;
    }
    return true;
}

template<typename Unit> bool MarkupLimits::scan(const Unit *data, size_t size)
{
    if (passed())
        return false;
    for (size_t i = 0; i < size; ++i) {
        if (m_state == State::Text) {
            // Text between tags is most of a document: only its line breaks count.
            const Unit *end = nextOpen(data + i, data + size);
            m_line += size_t(std::count(data + i, end, Unit('\n')));
            i = size_t(end - data);
            if (i == size)
                break;
        }
        const unsigned c = static_cast<std::make_unsigned_t<Unit>>(data[i]);
        if (c == '\n')
            ++m_line;
        if (!step(c))
            return false;
        m_beforeLast = m_last;
        m_last = c;
    }
    return true;
}

bool MarkupLimits::feed(const char *data, size_t size) { return scan(data, size); }

bool MarkupLimits::feed(const char16_t *data, size_t size) { return scan(data, size); }

} // namespace xmlbinding
