/*
 * Checks which source element each piece of generated text is traced to, and that switching tags
 * off changes nothing else. A case's project text is loaded into two hosts: the first generates
 * with tags and its tagged chunks are compared with a written list, the second generates without
 * them and must match it chunk by chunk. The first run therefore supplies the reference for the
 * second.
 */
#include "FakeBodyHost.h"

using namespace bodytest;

namespace {

// Declares the operands of all the cases below, so that each body finds the types of its inputs.
const std::vector<std::string> kVars {"a:INT", "b:INT", "y:INT", "en:BOOL", "ok:BOOL", "A:BOOL", "B:BOOL", "Q:BOOL",
    "X:BOOL", "start:BOOL", "t5:TIME", "q:BOOL"};

// A tag as "member/member/...", a range as "from..to".
std::string tagText(const TagPath &tag)
{
    // For example the members P::main, block, 5, output and 0 give P::main/block/5/output/0, and
    // an empty tag gives an empty string.
    std::string out;
    for (const TagMember &m : tag) {
        if (!out.empty())
            out += "/";
        if (const auto *s = std::get_if<std::string>(&m))
            out += *s;
        else if (const auto *n = std::get_if<int64_t>(&m))
            out += std::to_string(*n);
        else {
            // A range is the one kind left after text and number; std::get would throw for
            // another, so a new kind of member cannot pass unnoticed.
            const auto &r = std::get<std::pair<int64_t, int64_t>>(m);
            out += std::to_string(r.first) + ".." + std::to_string(r.second);
        }
    }
    return out;
}

// The expected list holds tagged chunks alone. Separators such as the assignment sign or a closing
// parenthesis carry no tag and do not appear in it.
struct TagCase
{
    const char *name;
    std::string body;
    // The tagged chunks, in order, as "text@tag".
    std::vector<std::string> tagged;
};

// The listing maps a body's tagged chunks back to the project; a caller that
// keeps the text only gets the same chunks without tags.
TEST(BodyTags, TaggedChunksAndTheSameTextWithoutTags)
{
    // Pin numbers count from 0 in the order declared, so IN2 is input 1 in the first case, but
    // with EN in front IN1 becomes input 1. Rungs are read from the coil back to the rail, which
    // puts the trigger of contact 3 before the negation of contact 2. Connectors and continuations
    // have no chunk of their own: both reads of C lead to io_variable 1.
    const std::vector<TagCase> cases {
        {"FBD function with a negated input",
            Fbd(InVar(1, "a") + InVar(2, "b")
                + Block(5, "ADD", {{"IN1", {W(1)}}, {"IN2", {W(2)}, "negated=\"true\""}}, {"OUT"})
                + OutVar(6, "y", {W(5)})),
            {"_TMP_ADD5_OUT@P::main/block/5/output/0", "ADD@P::main/block/5/type", "a@P::main/io_variable/1/expression",
                "NOT(@P::main/block/5/input/1/negated", "b@P::main/io_variable/2/expression",
                "y@P::main/io_variable/6/expression", "_TMP_ADD5_OUT@P::main/block/5/output/0"}},
        {"LD contacts and coils with modifiers",
            Ld(Rail(1) + Contact(2, "A", {W(1)}, "negated=\"true\"") + Contact(3, "B", {W(2)}, "edge=\"rising\"")
                + Coil(4, "Q", {W(3)}) + Coil(5, "X", {W(3)}, 20, "storage=\"set\"")),
            // Each coil reads the rung again, with a trigger of its own.
            {"R_TRIG1@P::main/contact/3/rising", "B@P::main/contact/3/reference", "Q@P::main/coil/4/reference",
                "R_TRIG1.Q@P::main/contact/3/rising", "NOT(@P::main/contact/2/negated", "A@P::main/contact/2/reference",
                "R_TRIG2@P::main/contact/3/rising", "B@P::main/contact/3/reference", "  IF @P::main/coil/5/set",
                "R_TRIG2.Q@P::main/contact/3/rising", "NOT(@P::main/contact/2/negated", "A@P::main/contact/2/reference",
                "X@P::main/coil/5/reference"}},
        {"function with EN and ENO",
            Fbd(InVar(1, "a") + InVar(2, "b") + InVar(3, "en")
                + Block(5, "ADD", {{"EN", {W(3)}}, {"IN1", {W(1)}}, {"IN2", {W(2)}}}, {"ENO", "OUT"})
                + OutVar(6, "y", {W(5, "OUT")}) + OutVar(7, "ok", {W(5, "ENO")}, 200, 50)),
            {"en@P::main/io_variable/3/expression", "_TMP_ADD5_OUT@P::main/block/5/output/1",
                "ADD@P::main/block/5/type", "IN1@P::main/block/5/input/1", "a@P::main/io_variable/1/expression",
                "IN2@P::main/block/5/input/2", "b@P::main/io_variable/2/expression", "ENO@P::main/block/5/output/0",
                "y@P::main/io_variable/6/expression",
                // A read output is numbered among the declared ones, without ENO.
                "_TMP_ADD5_OUT@P::main/block/5/output/0", "ok@P::main/io_variable/7/expression",
                "_TMP_ADD5_ENO@P::main/block/5/output/0"}},
        {"function block instance",
            Fbd(InVar(1, "start") + InVar(2, "t5")
                + Block(7, "TON", {{"IN", {W(1)}}, {"PT", {W(2)}}}, {"Q", "ET"}, "TON1") + OutVar(8, "q", {W(7, "Q")})),
            {"TON1@P::main/block/7/name", "IN@P::main/block/7/input/0", "start@P::main/io_variable/1/expression",
                "PT@P::main/block/7/input/1", "t5@P::main/io_variable/2/expression",
                "q@P::main/io_variable/8/expression", "TON1.Q@P::main/block/7/output/0"}},
        {"connector and its continuations",
            Fbd(InVar(1, "a") + Connector(2, "C", {W(1)}) + Continuation(3, "C") + Continuation(4, "C", 50)
                + OutVar(5, "y", {W(3)}, 200, 0) + OutVar(6, "b", {W(4)}, 200, 50)),
            {"y@P::main/io_variable/5/expression", "a@P::main/io_variable/1/expression",
                "b@P::main/io_variable/6/expression", "a@P::main/io_variable/1/expression"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Both hosts load this same text, so a difference between the runs can come from the
        // Tagged flag alone.
        const std::string project = Project(Pou("main", "program", kVars, c.body));
        FakeBodyHost tagged(project);
        EXPECT_TRUE(tagged.state.Tagged); // the IDE's default
        const std::string text = tagged.Generate();
        std::vector<std::string> tags;
        // Skipping the untagged chunks keeps the order of the rest, which is the order in which
        // the text was written.
        for (const auto &chunk : tagged.state.Program)
            if (!chunk.tag.empty())
                tags.push_back(chunk.text + "@" + tagText(chunk.tag));
        EXPECT_EQ(tags, c.tagged) << text;
        EXPECT_TRUE(tagged.errors.empty());

        // A second host is needed because the first one's program, triggers and computed
        // connectors are already filled.
        FakeBodyHost untagged(project);
        // The flag has to be cleared before Generate, since the chunks are made during that call.
        untagged.state.Tagged = false;
        EXPECT_EQ(untagged.Generate(), text);
        // Equal full text could still hide different chunk borders. This must stop the test on a
        // mismatch, because the loop indexes both programs by one counter.
        ASSERT_EQ(untagged.state.Program.size(), tagged.state.Program.size());
        for (size_t i = 0; i < untagged.state.Program.size(); ++i) {
            EXPECT_EQ(untagged.state.Program[i].text, tagged.state.Program[i].text) << i;
            EXPECT_TRUE(untagged.state.Program[i].tag.empty()) << untagged.state.Program[i].text;
        }
        // The activity order, connectors and errors are produced along with the text, so they must
        // not depend on tagging either.
        EXPECT_EQ(untagged.state.PouActSeq, tagged.state.PouActSeq);
        // The number of computed connectors is compared here; what they hold shows through the
        // text, which has to be equal.
        EXPECT_EQ(untagged.state.ComputedConnectors.size(), tagged.state.ComputedConnectors.size());
        EXPECT_EQ(untagged.errors, tagged.errors);
    }
}

} // namespace
