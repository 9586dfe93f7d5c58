// Limits on the markup of an XML document, checked on its text before a
// parser sees it. Parsers and schema validators compare each attribute of an
// element with the others (a document with one element of 200 000
// attributes keeps them busy for minutes), so an element with more
// attributes than any project or setting holds, or a name longer than any
// written by hand, ends the read at once. Free of Qt and of libxml2: the
// converter and the IDE use the same scan.
#pragma once

#include <cstddef>
#include <string>

namespace xmlbinding {

class MarkupLimits
{
public:
    // Far above what a person or a tool writes (ten attributes at most today).
    static constexpr size_t MaxAttributes = 1024;
    // The longest element or attribute name taken.
    static constexpr size_t MaxNameLength = 1024;

    MarkupLimits() = default;
    // A scan that takes every unit through the state machine one by one,
    // without passing over runs: the reference the scan is held to in tests.
    static MarkupLimits unitByUnit();

    // Feeds the next piece of the text (bytes of UTF-8, or UTF-16 code
    // units); false once a limit is passed, and for every piece after that.
    bool feed(const char *data, size_t size);
    bool feed(const char16_t *data, size_t size);
    bool passed() const { return !m_failure.empty(); }
    // The refusal, "line N: the element 'x' ..."; empty while none.
    const std::string &failure() const { return m_failure; }
    // The refusal without its line: "the element 'x' ...".
    const std::string &reason() const { return m_reason; }
    // The line the scan has reached (where it stopped, once a limit is passed).
    size_t line() const { return m_line; }

private:
    enum class State {
        Text,
        Open, // after "<"
        Bang, // after "<!"
        BangDash, // after "<!-"
        Comment,
        CData,
        Instruction,
        EndTag,
        TagName,
        InTag,
        Value, // an attribute value, closed by m_quote
        Doctype,
        DoctypeLiteral, // a quoted literal of the document type, closed by m_quote
        DoctypeComment,
        DoctypeInstruction,
    };

    template<typename Unit> bool scan(const Unit *data, size_t size);
    // The fast scan of a piece: the tags, values, text, comments, CDATA and
    // instructions by the blocks of units that end them, without a count; a
    // tag long enough to pass a limit, one that a piece's end cuts, and the
    // document type go through exact().
    template<typename Unit> bool blocks(const Unit *data, const Unit *end);
    // The state machine from `at` in the piece from `data`, with the runs
    // passed over when m_runs: up to `end`, or up to the first state
    // blocks() takes again when `ToBlocks`. Where it stopped, or null once a
    // limit is passed.
    template<bool ToBlocks, typename Unit> const Unit *exact(const Unit *data, const Unit *at, const Unit *end);
    // The states blocks() takes: those that carry no count.
    static bool byBlocks(State state);
    // The first `unit` from `at`, or `end`; the line breaks before it counted.
    template<typename Unit> const Unit *over(const Unit *at, const Unit *end, unsigned unit);
    // One unit through the state machine; `last` and `beforeLast` are the
    // two units before it.
    bool step(unsigned c, unsigned last, unsigned beforeLast);
    void nameUnit();
    // "the element 'x'", for a message.
    std::string element() const;
    bool fail(const std::string &what);

    State m_state = State::Text;
    unsigned m_quote = 0;
    unsigned m_last = 0, m_beforeLast = 0; // the last two units of the pieces fed
    size_t m_line = 1;
    size_t m_attributes = 0; // of the current start tag
    size_t m_nameLength = 0; // of the name being read
    bool m_inName = false;
    bool m_subset = false; // inside the document type's internal subset
    bool m_literalTag = false; // inside markup written in a literal of the document type
    bool m_runs = true; // runs passed over whole
    std::string m_element; // the start of the current element's name, for the message
    std::string m_reason, m_failure;
};

} // namespace xmlbinding
