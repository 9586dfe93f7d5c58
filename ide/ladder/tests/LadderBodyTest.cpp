// Reading and writing ladder bodies: the network model, the body XML and the
// parts kept as read.
#include <gtest/gtest.h>

#include <libxml/parser.h>

#include <QTextStream>
#include <QUndoStack>

#include "foundation/CompileErrors.h"
#include "foundation/PartlyReadFile.h"
#include "LadderTestSupport.h"
#include "ladder/InputLdPin.h"
#include "ladder/OutputLdPin.h"
#include "ladder/LdNetwork.h"
#include "ladder/LdNetworkChecks.h"
#include "ladder/LdContactBaseBlock.h"
#include "ladder/LdEmptyBlock.h"
#include "ladder/LdLogoFbElement.h"
#include "ladder/LdParallelElement.h"

using namespace ldtest;

namespace {

// Reads the sample body from the directory compiled in as NOXA_TEST_DATA_DIR, which has to be a
// string literal because it is joined to the file name by literal concatenation. The text is read
// anew at a call, so a test can change its copy freely.
QString fixture() { return readFile(QStringLiteral(NOXA_TEST_DATA_DIR "/every_kind.xml")); }

// Parses the text with libxml2, a second parser beside Qt's DOM classes. Recovery mode is not
// asked for, so text that is not well formed, such as one holding U+0001, gives a null document
// and the result is false.
bool libxmlAccepts(const QString &text)
{
    // The size passed below counts bytes, so it has to come from the UTF-8 array and not from the
    // QString, whose length differs once non-ASCII text appears. "plc.xml" merely labels the
    // document; no such file is opened.
    const QByteArray bytes = text.toUtf8();
    xmlDocPtr doc = xmlReadMemory(bytes.constData(), bytes.size(), "plc.xml", nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR
                                                                                          | XML_PARSE_NOWARNING);
    const bool ok = doc != nullptr;
    // Needed on success to release the parsed tree; a null document is accepted here as well.
    xmlFreeDoc(doc);
    return ok;
}

// Serialises the network at the zero-based index among the descendants of the body element. Indent
// -1 adds no whitespace, so two results compare equal only if the nodes themselves serialise
// alike.
QString networkText(const QDomElement &ldd, int index)
{
    QString text;
    QTextStream stream(&text);
    ldd.elementsByTagName(QStringLiteral("network")).at(index).save(stream, -1);
    return text;
}

} // namespace

// Reads the sample, saves it, reads that result and saves again. The two saves are compared with
// each other and not with the sample, so a difference in layout between the sample and the writer
// does not matter.
TEST(LadderBody, EveryKindReadsAndWritesBackByteIdentical)
{
    Body first(fixture());
    ASSERT_EQ(first.manager->networks().size(), 6);
    EXPECT_EQ(first.manager->nextLocalId(), 73); // the largest id anywhere, the unread network's included
    const QString saved = first.save();

    Body second(saved);
    const QString again = second.save();
    EXPECT_EQ(saved, again);
    // The reloaded body still ends at id 72: asking the first body for its next id, 73, left no
    // trace in what it saved.
    EXPECT_EQ(second.manager->lastLocalId(), 72);

    const QList<LdNetwork *> &nets = second.manager->networks();
    EXPECT_EQ(nets.at(0)->title(), QStringLiteral("Function call"));
    EXPECT_EQ(nets.at(0)->comment(), QStringLiteral("c0 enables F"));
    EXPECT_EQ(second.manager->blockTitle(), QStringLiteral("Every kind"));
    // The unknown instruction keeps its record, the open branch its empty block.
    EXPECT_TRUE(again.contains(QStringLiteral("custom=\"kept\"")));
    // A null pointer from the lookup or the cast is caught by the ASSERT that follows, before the
    // members are used.
    auto *unknown = dynamic_cast<LdBasicBlock *>(nets.at(3)->findBasicElement(51));
    ASSERT_TRUE(unknown);
    EXPECT_TRUE(unknown->isOpaque());
    EXPECT_EQ(unknown->instructionName(), QStringLiteral("XYZ"));
    // Element 52 is the empty block that closes the open branch, and the network must report that
    // same object as its end block.
    EXPECT_EQ(nets.at(3)->endBlock(), nets.at(3)->findBasicElement(52));
    // The catalogue elements keep data type and both operands.
    auto *eq = dynamic_cast<LdBasicBlock *>(nets.at(1)->findBasicElement(24));
    ASSERT_TRUE(eq);
    EXPECT_EQ(eq->instructionName(), QStringLiteral("EQ"));
    EXPECT_EQ(eq->dataType(), QStringLiteral("INT"));
    EXPECT_EQ(eq->lowerText(), QStringLiteral("10"));
    // The special-function block keeps its non-empty parameters.
    auto *logo = dynamic_cast<LdLogoFbElement *>(nets.at(4)->findBlockCall(61));
    ASSERT_TRUE(logo);
    EXPECT_EQ(logo->initValues(), (QMap<QString, QString>{{"Mode", "1"}, {"T", "T#5s"}}));
    EXPECT_TRUE(logo->pinTypes().isEmpty());
    // The dangling network is written back verbatim.
    EXPECT_TRUE(nets.at(5)->isOpaque());
    // The expected text comes from a body that was loaded but not saved. That temporary lives
    // until the end of the full expression, long enough for networkText to return its own string.
    EXPECT_EQ(networkText(second.ldd(), 5), networkText(Body(fixture()).ldd(), 5));
}

// Checks the three spellings of isFuncPin in the saved text. The writer has to keep them apart,
// although "0" and "false" might look interchangeable.
TEST(LadderBody, ConnectionRecordsNameTheirKind)
{
    Body body(fixture());
    const QString saved = body.save();
    // A contact into a line is "0", a coil "false", a pin "true".
    EXPECT_TRUE(saved.contains(QStringLiteral("<inputPin refLocalId=\"3\" isFuncPin=\"0\"/>")) ||
                saved.contains(QStringLiteral("<inputPin isFuncPin=\"0\" refLocalId=\"3\"/>")));
    QDomDocument doc;
    doc.setContent(saved);
    // The remaining two kinds are checked by position in the tree, since a text search could not
    // tell which connection a matching attribute belongs to.
    const QDomNodeList lines = doc.elementsByTagName(QStringLiteral("rightMotherLine"));
    EXPECT_EQ(lines.at(0).firstChildElement().firstChildElement().attribute(QStringLiteral("isFuncPin")),
              QStringLiteral("false"));
    // Goes from the first right rail up to its network, then down to the first input of the last
    // vertical line. In the sample that input comes from the ENO pin of a call, hence "true" plus
    // a pin name.
    const QDomElement eno = lines.at(0).parentNode().firstChildElement(QStringLiteral("verticalLines"))
                                .lastChildElement()
                                .firstChildElement(QStringLiteral("inputPins"))
                                .firstChildElement();
    EXPECT_EQ(eno.attribute(QStringLiteral("isFuncPin")), QStringLiteral("true"));
    EXPECT_EQ(eno.attribute(QStringLiteral("pinName")), QStringLiteral("ENO"));
}

// One faulty network and the label used for it in failure messages and in the generated test name.
struct OpaqueCase
{
    const char *name;
    QString network;
};

class LadderOpaqueNetwork : public ::testing::TestWithParam<OpaqueCase>
{
};

// A network that cannot be modelled must survive load and save unchanged, while the save reports
// it and puts a placeholder comment where its code would be.
TEST_P(LadderOpaqueNetwork, IsKeptAndWrittenBackVerbatim)
{
    Body body = Body::fromNetworks(GetParam().network);
    ASSERT_EQ(body.manager->networks().size(), 1);
    LdNetwork *n = body.manager->networks().first();
    EXPECT_TRUE(n->isOpaque()) << GetParam().name;
    // Taken from a separate body, so nothing the save does to the first document can leak into the
    // expected text.
    const QString before = networkText(Body::fromNetworks(GetParam().network).ldd(), 0);
    // The warning lists are shared, so they are emptied before the save to count its messages
    // alone, and again afterwards to keep this error out of later tests.
    clearCompileWarnings();
    body.save();
    // The build that saved it stops, naming the POU and the network.
    EXPECT_TRUE(compileWarningLists.programFlag);
    EXPECT_EQ(compileWarningLists.programMessages.size(), 1);
    // Network numbers in messages start at 1, so the network at index 0 is reported as network[1].
    // value(0) yields an empty string if the list is empty, which fails the check without an
    // invalid access.
    EXPECT_TRUE(compileWarningLists.programMessages.value(0).startsWith(QStringLiteral("error: pou[] network[1]: ")));
    clearCompileWarnings();
    EXPECT_EQ(networkText(body.ldd(), 0), before);
    EXPECT_EQ(body.storedText(), QStringLiteral("(*LD network[1]*)\n(* network 1 not translated *)\n\n"));
    // Fatal on a mismatch because first() below requires a non-empty list.
    ASSERT_EQ(body.manager->generationErrors().size(), 1);
    EXPECT_TRUE(body.manager->generationErrors().first().startsWith(QStringLiteral("pou[] network[1]: ")));
}

namespace {
// The rail is linked to pin IN of this call and the links themselves are sound; the fault is that
// the first input has isBool="false".
const QString fcNoBoolFirst = QStringLiteral(
    "<fcBlock localId=\"4\" funcType=\"F\" enSupport=\"mustEn\" isHaveEn=\"false\"><inputs>"
    "<inputPin pinName=\"IN\" isBool=\"false\" isInOut=\"false\"/></inputs><outputs>"
    "<outputPin pinName=\"OUT\" isBool=\"true\"/></outputs></fcBlock>");
// Here the first input is a proper BOOL, but the outputs list is empty, so power has no way out of
// the call.
const QString fcNoOutput = QStringLiteral(
    "<fcBlock localId=\"4\" funcType=\"F\" enSupport=\"mustEn\" isHaveEn=\"true\"><inputs>"
    "<inputPin pinName=\"EN\" isBool=\"true\" isInOut=\"false\"/></inputs><outputs/></fcBlock>");
} // namespace

// The arguments of network() are elements, calls, left rail id and outputs, right rail id and
// inputs, then vertical lines. For example, "dangling element" sends the left rail to id 9, which
// does not exist, and "line id twice" gives the rail id 3, already held by the contact. In the
// last case contact 3 leads nowhere, and no empty block closes the branch.
INSTANTIATE_TEST_SUITE_P(
    Faults, LadderOpaqueNetwork,
    ::testing::Values(
        OpaqueCase{"dangling element", network(contact(3, "a"), {}, 1, out(9), 2, in(3), {})},
        OpaqueCase{"dangling pin", network(contact(3, "a"), {}, 1, out(3), 2, inPin(3, "Q"), {})},
        OpaqueCase{"duplicate id", network(contact(3, "a") + coil(3, "b"), {}, 1, out(3), 2, in(3), {})},
        OpaqueCase{"line id twice", network(contact(3, "a"), {}, 3, out(3), 2, in(3), {})},
        OpaqueCase{"linked twice", network(contact(3, "a"), {}, 1, out(3) + out(3), 2, in(3), {})},
        OpaqueCase{"no BOOL first input", network(coil(5, "q"), fcNoBoolFirst, 1, outPin(4, "IN"), 2, in(5),
                                                  line(6, inPin(4, "OUT"), out(5)))},
        OpaqueCase{"no output", network({}, fcNoOutput, 1, outPin(4, "EN"), 2, {}, {})},
        OpaqueCase{"contact open on the right", network(contact(3, "a"), {}, 1, out(3), 2, {}, {})}),
    [](const ::testing::TestParamInfo<OpaqueCase> &info) {
        QString n = QString::fromLatin1(info.param.name);
        // GoogleTest allows letters, digits and underscores in a parameter name, so "duplicate id"
        // becomes "duplicate_id". Labels must stay unique after this replacement and hold no other
        // punctuation.
        n.replace(QLatin1Char(' '), QLatin1Char('_'));
        return n.toStdString();
    });

// XML 1.0 forbids most control characters even when escaped, so the save has to drop U+0001,
// U+0007 and U+001B, while tab and line feed are legal and must survive.
TEST(LadderBody, TextsWithCdataEndsAndControlsStillParse)
{
    Body body = Body::fromNetworks(network(contact(3, "a") + coil(5, "s"), {}, 1, out(3), 2, in(5),
                                           line(6, in(3), out(5))));
    body.manager->setBlockTitle(QStringLiteral("bell\x07 tab\t ok"));
    LdNetwork *n = body.manager->networks().first();
    // A hex escape takes in all hex digits that follow it. It ends here because "i" is not one; a
    // letter from a to f in that place would change the character.
    n->setTitle(QStringLiteral("t\x01itle"));
    n->setComment(QStringLiteral("line1\nline2\x1b end ]]> done"));
    // A string literal may carry "]]>" into the stored text.
    static_cast<LdBasicBlock *>(n->findBasicElement(3))->setUpperText(QStringLiteral("a"));
    auto *contact = static_cast<LdBasicBlock *>(n->findBasicElement(3));
    contact->setUpperText(QStringLiteral("a"));
    static_cast<LdBasicBlock *>(n->findBasicElement(5))->setUpperText(QStringLiteral("s"));
    const QString saved = body.save();
    EXPECT_TRUE(libxmlAccepts(saved)) << saved.toStdString();
    Body again(saved);
    EXPECT_EQ(again.manager->blockTitle(), QStringLiteral("bell tab\t ok"));
    EXPECT_EQ(again.manager->networks().first()->title(), QStringLiteral("title"));
    EXPECT_EQ(again.manager->networks().first()->comment(), QStringLiteral("line1\nline2 end ]]> done"));
}

// The literal 'a]]>b' holds the mark that ends a CDATA section, so it cannot stand in one section
// as it is. The saved file must parse, and the text read back must have the mark intact.
TEST(LadderBody, StoredTextWithCdataEndIsSplitAndJoinsBack)
{
    // A string literal operand is allowed and may hold "]]>".
    Body body = Body::fromNetworks(network(QStringLiteral("<contact instructName=\"EQ\" localId=\"3\" dataType=\"INT\" "
                                                          "variable_1=\"s\" variable_2=\"'a]]&gt;b'\"/>")
                                               + coil(5, "q"),
                                           {}, 1, out(3), 2, in(5), line(6, in(3), out(5))));
    const QString saved = body.save();
    EXPECT_TRUE(libxmlAccepts(saved)) << saved.toStdString();
    EXPECT_EQ(body.storedText(), QStringLiteral("(*LD network[1]*)\nMSV[0] := (s = 'a]]>b');\nq := MSV[0];\n\n"));
}

// Starts from a body with neither a title nor an ST element. Loading must give empty values, and
// saving must create both elements.
TEST(LadderBody, MissingTitleReadsEmptyAndSaveRestoresSt)
{
    QDomDocument doc;
    doc.setContent(QStringLiteral("<pou><body><LDD/></body></pou>"));
    const QDomElement ldd = doc.documentElement().firstChildElement().firstChildElement();
    std::unique_ptr<LdManager> m(LdManager::createFromXml(ldd, nullptr));
    EXPECT_TRUE(m->networks().isEmpty());
    EXPECT_EQ(m->lastLocalId(), 0);
    EXPECT_EQ(m->blockTitle(), QString());
    m->saveBody();
    // QDom elements are handles on shared nodes, so the change made through the manager's handle
    // on LDD is visible from doc without reloading.
    const QDomElement st = doc.documentElement().firstChildElement().firstChildElement(QStringLiteral("ST"));
    ASSERT_FALSE(st.isNull());
    EXPECT_EQ(st.childNodes().count(), 1);
    EXPECT_EQ(ldd.firstChildElement().tagName(), QStringLiteral("blockTitle"));
    EXPECT_EQ(m->msvStackSize(), 0);
}

TEST(LadderBody, NewBodyHasOneEmptyNetworkAsItsFirstUndoStep)
{
    QDomDocument doc;
    doc.setContent(QStringLiteral("<pou><body><LDD/><ST/></body></pou>"));
    // The factory returns a raw pointer that the test owns, hence the unique_ptr.
    std::unique_ptr<LdManager> m(
        LdManager::createNew(doc.documentElement().firstChildElement().firstChildElement(), nullptr));
    ASSERT_EQ(m->networks().size(), 1);
    LdNetwork *n = m->networks().first();
    EXPECT_TRUE(m->canUndo());
    EXPECT_EQ(m->undoStack()->count(), 1);
    EXPECT_EQ(m->bodyType(), 2);
    ASSERT_EQ(n->basicBlocks().size(), 1);
    EXPECT_EQ(n->endBlock(), n->basicBlocks().first());
    // The two rails and the empty block together take ids 1 to 3.
    EXPECT_EQ(m->lastLocalId(), 3);
    m->appendNewNetwork();
    EXPECT_EQ(m->networks().size(), 2);
    m->undo();
    EXPECT_EQ(m->networks().size(), 1);
    m->redo();
    EXPECT_EQ(m->networks().size(), 2);
    // With two networks the valid indexes are 0 and 1; one step outside at either end gives a null
    // pointer.
    EXPECT_EQ(m->networkAt(-1), nullptr);
    EXPECT_EQ(m->networkAt(2), nullptr);
}

TEST(LadderNetwork, EmptyNetworkTakesThreeConsecutiveIds)
{
    // Declared before the network, and therefore destroyed after it, as the network is created
    // with a pointer to this manager.
    LdManager m;
    m.setLastLocalId(7);
    std::unique_ptr<LdNetwork> n(LdNetwork::createEmpty(&m));
    EXPECT_EQ(n->leftRail()->localId(), 8);
    EXPECT_EQ(n->rightRail()->localId(), 9);
    EXPECT_EQ(n->basicBlocks().first()->localId(), 10);
    EXPECT_EQ(m.lastLocalId(), 10);
    EXPECT_EQ(n->maxLocalId(), 10);
    LdManager none;
    std::unique_ptr<LdNetwork> zero(LdNetwork::createEmpty(&none));
    zero->basicBlocks().first()->setLocalId(0);
    EXPECT_EQ(zero->maxLocalId(), 1);
}

// Reading with new ids numbers basic elements first, then calls, the left and right rails, and
// vertical lines last. Links have to follow the renumbering, or the network would come out opaque.
TEST(LadderNetwork, NewIdsFollowTheRecordOrder)
{
    const QString call = QStringLiteral(
        "<fbBlock localId=\"7\" funcType=\"TON\" enSupport=\"mustEn\" instanceName=\"T\" isHaveEn=\"true\"><inputs>"
        "<inputPin pinName=\"EN\" isBool=\"true\" isInOut=\"false\"/></inputs><outputs>"
        "<outputPin pinName=\"ENO\" isBool=\"true\"/></outputs></fbBlock>");
    Body body = Body::fromNetworks(network(contact(3, "a") + contact(4, "b"), call, 1, out(3) + out(4), 2, {},
                                           line(9, in(3) + in(4), outPin(7, "EN"))));
    // The counter holds the last id used, so the first new one is 21. Starting above the old ids,
    // which end at 9, shows that no element kept its number. Six items leave it at 26.
    int counter = 20;
    std::unique_ptr<LdNetwork> n(LdNetwork::fromXmlWithNewIds(
        body.manager.get(), body.ldd().firstChildElement(QStringLiteral("network")), counter));
    ASSERT_FALSE(n->isOpaque()) << n->opaqueReason().toStdString();
    EXPECT_EQ(n->basicBlocks().at(0)->localId(), 21);
    EXPECT_EQ(n->basicBlocks().at(1)->localId(), 22);
    EXPECT_EQ(n->blockCalls().at(0)->localId(), 23);
    EXPECT_EQ(n->leftRail()->localId(), 24);
    EXPECT_EQ(n->rightRail()->localId(), 25);
    EXPECT_EQ(n->verticalLines().at(0)->localId(), 26);
    EXPECT_EQ(counter, 26);
}

// Replacing a contact must move its operand and both its links to the new block, and drop the old
// block from the rail and the list.
TEST(LadderNetwork, NeighboursAndReplacement)
{
    Body body = Body::fromNetworks(network(contact(3, "Start") + coil(5, "q"), {}, 1, out(3), 2, in(5),
                                           line(6, in(3), out(5)))
                                   + network(empty(13), {}, 11, out(13), 12, {}, {}));
    LdNetwork *first = body.manager->networks().at(0);
    LdNetwork *second = body.manager->networks().at(1);
    EXPECT_EQ(first->previousNetwork(), nullptr);
    EXPECT_EQ(second->nextNetwork(), nullptr);
    EXPECT_EQ(first->nextNetwork(), second);
    EXPECT_EQ(second->index(), 1);

    ASSERT_TRUE(first->replaceBlock(first->findBasicElement(3), QStringLiteral("-|/|-")));
    // The replacement is appended to the list, so it is found at the end and not at the place of
    // the old contact.
    auto *closed = dynamic_cast<LdCloseContactBlock *>(first->basicBlocks().last());
    ASSERT_TRUE(closed);
    // Ids are unique across the whole body: the second network already uses 13, so the new block
    // gets 14, although the first network's own ids end at 6.
    EXPECT_EQ(closed->localId(), 14);
    EXPECT_EQ(closed->upperText(), QStringLiteral("Start"));
    EXPECT_EQ(closed->leftNode(), first->leftRail());
    EXPECT_EQ(closed->rightNode(), first->findVerticalLine(6));
    EXPECT_EQ(first->leftRail()->outputs, BlockNodeList{closed});
    EXPECT_EQ(first->findBasicElement(3), nullptr);
    // The instruction name has to match exactly; the trailing blank makes this differ from "-||-",
    // and the call returns false.
    EXPECT_FALSE(first->replaceBlock(closed, QStringLiteral("-||- ")));
}

// The clone has no manager but keeps the element ids, so its parts can be looked up by the numbers
// of the source network.
TEST(LadderNetwork, TrialCopyKeepsTheTopology)
{
    Body body(fixture());
    LdNetwork *n = body.manager->networks().at(1);
    std::unique_ptr<LdNetwork> copy(n->clone());
    EXPECT_EQ(copy->manager(), nullptr);
    ASSERT_EQ(copy->basicBlocks().size(), n->basicBlocks().size());
    EXPECT_TRUE(LdNetworkChecks(*copy).isSeriesParallel());
    auto *first = dynamic_cast<LdContactBaseBlock *>(copy->findBasicElement(21));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->instructionName(), QStringLiteral("UNDEFINE"));
    // Compares against the line inside the copy, which proves that the links were rebuilt there
    // and do not point back into the source network.
    EXPECT_EQ(first->rightNode(), copy->findVerticalLine(30));
}

// What a save would not write back of a body as read is named, the first part found;
// a body as this program writes it, or with its elements in another order, reads whole.
TEST(LadderBody, WhatASaveWouldNotWriteBackIsNamed)
{
    const QString every = fixture();
    const struct
    {
        const char *what;
        // The text to look for in the sample and what replaces it; an empty from leaves the sample
        // as it is.
        QString from, to;
        const char *reason; // empty: read whole
    } cases[] = {
        {"as in the file", QString(), QString(), ""},
        {"an element inside a contact", "<contact instructName=\"-||-\" localId=\"3\" variable_1=\"c0\"/>",
            "<contact instructName=\"-||-\" localId=\"3\" variable_1=\"c0\"><note>mine</note></contact>",
            "it holds the element \"note\" in \"contact\", which is not read"},
        {"an attribute on a call", "<fcBlock localId=\"4\"", "<fcBlock colour=\"red\" localId=\"4\"",
            "it holds the attribute \"colour\" on \"fcBlock\", which is not read"},
        {"a comment in a network", "<networkTitle title=\"Function call\">",
            "<!-- mine --><networkTitle title=\"Function call\">", "it holds a comment in \"network\", which is not read"},
        {"an element in the body", "<blockTitle title=\"Every kind\">", "<addData/><blockTitle title=\"Every kind\">",
            "it holds the element \"addData\" in \"LDD\", which is not read"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QString text = every;
        if (!c.from.isEmpty()) {
            // Stops the test if the sample no longer holds the searched text. Otherwise the
            // replacement would do nothing and the case would run on an unchanged file.
            ASSERT_TRUE(text.contains(c.from));
            text.replace(c.from, c.to);
        }
        Body body(text);
        // Created anew for a case, because it keeps the first reason found and would carry it over
        // into the next one.
        PartlyReadFile notes;
        body.manager->noteUnread(notes);
        EXPECT_EQ(notes.reason(), QLatin1String(c.reason));
    }
    // What a save wrote reads whole.
    Body first(every);
    Body second(first.save());
    PartlyReadFile notes;
    second.manager->noteUnread(notes);
    EXPECT_TRUE(notes.isWhole()) << notes.reason().toStdString();
}
