// The FBD body of "plc.xml": reading, writing, the line rebuilding, the pairing
// of connectors and the body manager's registry, locate and instance names.
#include <gtest/gtest.h>

#include <QFile>
#include <functional>
#include <QGraphicsView>

#include "cfc/CfcBlockElement.h"
#include "cfc/CfcBranchConnectPoint.h"
#include "cfc/CfcLineElement.h"
#include "CfcTestSupport.h"
#include "cfc/CfcVarElement.h"
#include "cfc/CommentElement.h"
#include "foundation/PartlyReadFile.h"
#include "foundation/XmlTextWriter.h"
#include "project/PlcDocumentFile.h"
#include "project/Project.h"

namespace {
// Builds one input variable; extra goes into the start tag as further attributes, such as a
// subType. Text and extra are filled in by one arg() call, so a percent sign in the text is not
// taken for a later placeholder. Neither is escaped, so the text may also carry markup.
QString inVar(int id, int x, int y, const QString &text, const QString &extra = QString())
{
    return QStringLiteral("<inVariable localId=\"%1\" %5><position x=\"%2\" y=\"%3\"/><connectionPointOut/>"
                          "<expression>%4</expression></inVariable>")
        .arg(id)
        .arg(x)
        .arg(y)
        .arg(text, extra);
}

// The point's content is passed as ready XML, usually from graphics(). It is placeholder 5 though
// it stands before the expression, since arg() fills by number and not by place.
QString outVar(int id, int x, int y, const QString &text, const QString &pointIn)
{
    return QStringLiteral("<outVariable localId=\"%1\"><position x=\"%2\" y=\"%3\"/>"
                          "<connectionPointIn>%5</connectionPointIn><expression>%4</expression></outVariable>")
        .arg(id)
        .arg(x)
        .arg(y)
        .arg(text, pointIn);
}

// A connection drawn from item ref. Without a pin name the formalParameter attribute is left out
// altogether, which is how a variable or branch point is named as source.
QString graphics(int ref, const QString &pin = QString())
{
    return pin.isEmpty() ? QStringLiteral("<graphicsConnection refLocalId=\"%1\"/>").arg(ref)
                         : QStringLiteral("<graphicsConnection refLocalId=\"%1\" formalParameter=\"%2\"/>").arg(ref).arg(pin);
}

// The attributes go on the variable IN1, not on the block, so a test can negate that one pin. The
// block's position is fixed, as the tests using it count items and lines.
QString andBlock(int id, const QString &in1, const QString &in2, const QString &attributes = QString())
{
    return QStringLiteral("<block localId=\"%1\" typeName=\"AND\"><position x=\"200\" y=\"40\"/><inputVariables>"
                          "<variable formalParameter=\"IN1\" %4><connectionPointIn>%2</connectionPointIn></variable>"
                          "<variable formalParameter=\"IN2\"><connectionPointIn>%3</connectionPointIn></variable>"
                          "</inputVariables><inOutVariables/><outputVariables><variable formalParameter=\"OUT\">"
                          "<connectionPointOut/></variable></outputVariables></block>")
        .arg(id)
        .arg(in1, in2, attributes);
}

const char BlinkerPath[] = NOXA_SOURCE_DIR "/platform/data/cfg/Templates/Blinker/plc.xml";

// Gives the children of the first FBD element as text, without the element itself, so that a test
// can wrap them in a body of its own.
QString blinkerBody()
{
    QFile f(QString::fromUtf8(BlinkerPath));
    f.open(QIODevice::ReadOnly);
    QDomDocument d;
    // Namespace processing is off, so prefixed names stay plain tag names and are written back as
    // they were read.
    d.setContent(&f, false);
    QDomElement fbd = d.elementsByTagName("FBD").at(0).toElement();
    QString s;
    QTextStream out(&s);
    for (QDomNode n = fbd.firstChild(); !n.isNull(); n = n.nextSibling())
        n.save(out, 0);
    return s;
}
} // namespace

// The counters for ids, pairs and lines start at 1 in an empty body.
TEST(CfcBody, NewAndEmptyBodies)
{
    LoadedBody empty;
    EXPECT_TRUE(empty.manager->itemMap().isEmpty());
    EXPECT_EQ(empty.manager->nextLocalId(), 1);
    EXPECT_EQ(empty.manager->nextPairIndex(), 1);
    EXPECT_EQ(empty.manager->nextLineNumber(), 1);
    EXPECT_NE(empty.manager->undoInterface(), nullptr);
    EXPECT_EQ(empty.manager->undoInterface()->interfaceName(), QStringLiteral("UndoInterface"));
    EXPECT_EQ(empty.manager->bodyType(), 1);
    LoadedBody ids(inVar(2, 0, 0, "A") + inVar(5, 0, 40, "B") + inVar(9, 0, 80, "C"));
    // The next id is one above the highest, so 2, 5 and 9 give 10; the gaps at 1, 3 and 4 are not
    // filled.
    EXPECT_EQ(ids.manager->nextLocalId(), 10);
    auto *v = CfcVarElement::create(3, "D");
    // An id of -1 asks the scene for the next free one, which moves the counter on to 11.
    EXPECT_EQ(ids.manager->scene()->addElement(v, -1), 10);
    EXPECT_EQ(ids.manager->nextLocalId(), 11);
}

TEST(CfcBody, BlinkerLoadsWithEveryConnection)
{
    LoadedBody body(blinkerBody());
    EXPECT_EQ(body.manager->itemMap().size(), 10);
    EXPECT_EQ(body.manager->lineMap().size(), 8);
    auto *timer = body.item<CfcBlockElement>(7);
    ASSERT_TRUE(timer);
    EXPECT_TRUE(timer->isFunctionBlock());
    EXPECT_TRUE(timer->isPinNegated(timer->inputPinByName("IN")));
    auto *add = body.item<CfcBlockElement>(3);
    EXPECT_TRUE(add->isExtensible());
    EXPECT_EQ(add->inputCount(), 2);

    // Saved, every input holds its logical and its drawn connection; a reload
    // and a second save give the same text.
    const QString first = body.savedText();
    QDomDocument saved;
    saved.setContent(first);
    const QDomNodeList points = saved.elementsByTagName("connectionPointIn");
    // Eight points for eight lines: each connection point in this body is the end of exactly one
    // line.
    EXPECT_EQ(points.size(), 8);
    for (int i = 0; i < points.size(); ++i) {
        const QDomElement p = points.at(i).toElement();
        EXPECT_EQ(p.elementsByTagName("connection").size(), 1);
        EXPECT_EQ(p.elementsByTagName("graphicsConnection").size(), 1);
    }
    auto again = body.reloaded();
    EXPECT_EQ(again->manager->itemMap().size(), 10);
    EXPECT_EQ(again->manager->lineMap().size(), 8);
    // The second save equals the first, so reading and writing lose nothing and add nothing once
    // the text has been through a save.
    EXPECT_EQ(again->savedText(), first);
}

TEST(CfcBody, ReaderEdgeCases)
{
    // One body and the number of items and lines expected to be left of it; the name is printed
    // when a count is off.
    struct Case
    {
        const char *what;
        QString body;
        int items;
        int lines;
    };
    const QString a = inVar(1, 0, 40, "A");
    const QString b = inVar(2, 0, 80, "B");
    // A reference that cannot be resolved costs only its line, while both items stay. With pin
    // "Q", for example, the AND keeps its two input lines and the output variable is still
    // restored: 4 items, 2 lines. When IN2 is renamed IN1, two connections claim one input and a
    // single line remains.
    const Case cases[] = {
        {"empty text is not restored", inVar(1, 0, 0, ""), 0, 0},
        {"fraction is rounded", inVar(1, 0, 0, "A").replace("x=\"0\"", "x=\"40.0\""), 1, 0},
        {"no id", inVar(0, 0, 0, "A"), 0, 0},
        {"unknown tag", "<jump localId=\"1\"><position x=\"0\" y=\"0\"/></jump>", 0, 0},
        {"connection only restores a line", a + outVar(2, 100, 40, "X", "<connection refLocalId=\"1\"/>"), 2, 1},
        {"source names no item", a + outVar(2, 100, 40, "X", graphics(7)), 2, 0},
        {"source is an output variable", outVar(1, 0, 0, "Y", "") + outVar(2, 100, 40, "X", graphics(1)), 2, 0},
        {"block pin that matches nothing", a + b + andBlock(3, graphics(1), graphics(2)) + outVar(4, 400, 40, "X", graphics(3, "Q")), 4, 2},
        {"enable output of a block without enable pins",
         a + andBlock(3, graphics(1), "") + outVar(4, 400, 40, "X", graphics(3, "ENO")), 3, 1},
        {"two lines into one block input", a + b
             + andBlock(3, graphics(1), graphics(2)).replace("IN2", "IN1"), 3, 1},
        {"capital Constant reads as input variable", inVar(1, 0, 0, "A", "subType=\"Constant\""), 1, 0},
    };
    for (const Case &c : cases) {
        LoadedBody body(c.body);
        EXPECT_EQ(body.manager->itemMap().size(), c.items) << c.what;
        EXPECT_EQ(body.manager->lineMap().size(), c.lines) << c.what;
    }
    // The fraction is rounded and not refused: 40.4 becomes 40.
    LoadedBody rounded(inVar(1, 0, 0, "A").replace("x=\"0\"", "x=\"40.4\""));
    EXPECT_EQ(rounded.manager->itemById(1)->pos(), QPointF(40, 0));
    // The subType is compared with case, so "constant" gives a constant and "Constant" an ordinary
    // input variable. The expression is the same in both, so only the attribute decides.
    LoadedBody constant(inVar(1, 0, 0, "5", "subType=\"constant\"") + inVar(2, 0, 40, "5", "subType=\"Constant\""));
    EXPECT_EQ(constant.manager->itemById(1)->elementType(), CfcGraphicsObject::ConstantType);
    EXPECT_EQ(constant.manager->itemById(2)->elementType(), CfcGraphicsObject::InputVarType);
    // The negated attribute is also compared with case: "TRUE" leaves the pin as it is.
    LoadedBody negation(a + andBlock(3, graphics(1), "", "negated=\"TRUE\""));
    EXPECT_FALSE(negation.item<CfcBlockElement>(3)->isPinNegated(PinTypeAndInex(1, 0)));
}

TEST(CfcBody, NegationNamesThePinJustRead)
{
    // Text and comment nodes between the variables, and EN after the first input.
    const QString block = QStringLiteral(
        "<block localId=\"1\" typeName=\"AND\"><position x=\"0\" y=\"0\"/><inputVariables>\n  <!-- c -->\n"
        "<variable formalParameter=\"IN1\"><connectionPointIn/></variable>\n"
        "<variable formalParameter=\"EN\"><connectionPointIn/></variable>\n"
        "<variable formalParameter=\"IN2\" negated=\"true\"><connectionPointIn/></variable>"
        "</inputVariables><outputVariables/></block>");
    // EN switches on the enable pins but takes no input index. IN2 is the third variable in the
    // text and still input 1, so a reader that counted the variables, or the nodes between them,
    // would negate the wrong pin.
    LoadedBody body(block);
    auto *b = body.item<CfcBlockElement>(1);
    ASSERT_TRUE(b);
    EXPECT_TRUE(b->hasEnEno());
    EXPECT_EQ(b->inputs(), (QStringList {"IN1", "IN2"}));
    EXPECT_TRUE(b->isPinNegated(PinTypeAndInex(PinTypeAndInex::InputPin, 1)));
    EXPECT_FALSE(b->isPinNegated(PinTypeAndInex(PinTypeAndInex::InputPin, 0)));
}

TEST(CfcBody, DuplicateIdsKeepBothItems)
{
    // The first item keeps the doubled id. B moves to 3 and not 2, since 2 belongs to X, which
    // stands later in the text; a replacement id must therefore clear all stored ids. The
    // reference to 1 still makes its one line.
    LoadedBody body(inVar(1, 0, 0, "A") + inVar(1, 0, 40, "B") + outVar(2, 200, 0, "X", graphics(1)));
    ASSERT_EQ(body.manager->itemMap().size(), 3);
    EXPECT_EQ(body.item<CfcVarElement>(1)->name(), QStringLiteral("A"));
    EXPECT_EQ(body.item<CfcVarElement>(3)->name(), QStringLiteral("B"));
    EXPECT_EQ(body.manager->nextLocalId(), 4);
    EXPECT_EQ(body.manager->lineMap().size(), 1);
}

TEST(CfcBody, BranchPointsTakeTwoOutputsAndOneInput)
{
    const QString bp = QStringLiteral("<branchPoint localId=\"2\"><position x=\"100\" y=\"40\"/>"
                                      "<connectionPointIn>%1</connectionPointIn><connectionPointOut/></branchPoint>")
                           .arg(graphics(1));
    // Three variables name the branch point as their source, but it has two outputs. The 3 lines
    // expected are the one from A into the point and two of the three out of it.
    LoadedBody body(inVar(1, 0, 30, "A") + bp + outVar(3, 200, 0, "X", graphics(2)) + outVar(4, 200, 40, "Y", graphics(2))
                  + outVar(5, 200, 80, "Z", graphics(2)));
    EXPECT_EQ(body.manager->lineMap().size(), 3);
    auto *branch = body.item<CfcBranchConnectPoint>(2);
    ASSERT_TRUE(branch->inputLine() && branch->output1Line() && branch->output2Line());
    // sourceItem looks through the branch point and finds variable A, not the point itself.
    EXPECT_EQ(sourceItem(branch->output2Line()), body.manager->itemById(1));
    QDomDocument saved;
    saved.setContent(body.savedText());
    // The logical source of a line through a branch point is the variable behind it.
    const QDomElement y = saved.elementsByTagName("outVariable").at(1).toElement();
    // The two kinds of connection differ here: the logical one names variable 1, the drawn one
    // names branch point 2, where the line really starts.
    EXPECT_EQ(y.elementsByTagName("connection").at(0).toElement().attribute("refLocalId"), "1");
    EXPECT_EQ(y.elementsByTagName("graphicsConnection").at(0).toElement().attribute("refLocalId"), "2");
    const QDomElement branchSaved = saved.elementsByTagName("branchPoint").at(0).toElement();
    // A branch point saves only its drawn connection; the logical source is written at the inputs
    // behind it.
    EXPECT_EQ(branchSaved.elementsByTagName("connection").size(), 0);
    EXPECT_EQ(branchSaved.elementsByTagName("graphicsConnection").size(), 1);
}

TEST(CfcBody, ConnectorPairing)
{
    // Placeholder 1 occurs twice, so the tag opens and closes the element. The y position is id *
    // 40, which keeps the ends apart.
    auto pair = [](int id, const QString &tag, const QString &attributes) {
        return QStringLiteral("<%1 localId=\"%2\" %3><position x=\"0\" y=\"%4\"/></%1>")
            .arg(tag)
            .arg(id)
            .arg(attributes)
            .arg(id * 40);
    };
    struct Case
    {
        const char *what;
        QString body;
        QList<int> indices; // per local id from 1
        QList<int> partners; // local id of the partner, 0 for none
        int next;
    };
    // Pairs are renumbered from 1 by rising stored index: 4 becomes 1 and 9 becomes 2, though the
    // 9s come first in the text. Where two connectors share index 2, the continuation has no
    // single partner, so all three stay alone and get indices 1, 2 and 3. Without any index, equal
    // names make the pair.
    const Case cases[] = {
        {"renumbered in stored order",
         pair(1, "connector", "myIndex=\"9\" name=\"C9\"") + pair(2, "continuation", "myIndex=\"9\" name=\"C9\"")
             + pair(3, "connector", "myIndex=\"4\" name=\"C4\"") + pair(4, "continuation", "myIndex=\"4\" name=\"C4\""),
         {2, 2, 1, 1}, {2, 1, 4, 3}, 3},
        {"unpaired ends get fresh indices",
         pair(1, "connector", "myIndex=\"1\" name=\"C1\"") + pair(2, "continuation", "myIndex=\"2\" name=\"C2\""),
         {1, 2}, {0, 0}, 3},
        {"doubled index pairs nothing",
         pair(1, "connector", "myIndex=\"2\" name=\"C2\"") + pair(2, "connector", "myIndex=\"2\" name=\"C2\"")
             + pair(3, "continuation", "myIndex=\"2\" name=\"C2\""),
         {1, 2, 3}, {0, 0, 0}, 4},
        {"paired by name without index",
         pair(1, "connector", "name=\"X\"") + pair(2, "continuation", "name=\"X\""), {1, 1}, {2, 1}, 2},
    };
    for (const Case &c : cases) {
        LoadedBody body(c.body);
        // Local ids start at 1 and the lists at 0, hence the id - 1 below.
        for (int id = 1; id <= c.indices.size(); ++id) {
            auto *end = body.item<CfcConnectorPairEnd>(id);
            ASSERT_TRUE(end) << c.what << id;
            EXPECT_EQ(end->myIndex(), c.indices[id - 1]) << c.what << id;
            // The partner is asked for on the concrete type. The static_cast rests on an end that
            // is no CfcBreakOutBlock being a CfcBreakInBlock.
            CfcElementWithLocalId *partner = nullptr;
            if (auto *o = dynamic_cast<CfcBreakOutBlock *>(end))
                partner = o->partner();
            else
                partner = static_cast<CfcBreakInBlock *>(end)->partner();
            EXPECT_EQ(partner ? partner->localId() : 0, c.partners[id - 1]) << c.what << id;
        }
        EXPECT_EQ(body.manager->nextPairIndex(), c.next) << c.what;
    }
}

TEST(CfcBody, CommentTextsAndLargePositions)
{
    LoadedBody body;
    CFCgraphicsScene *scene = body.manager->scene();
    // The sequence "]]>" ends a CDATA section and may not stand raw in XML text, so the writer has
    // to break it up or escape it. The second line puts extra brackets before it, to catch a
    // replacement that leaves a new "]]>" behind.
    auto *comment = new CommentElement(QStringLiteral("a ]]> b\nsecond ]]]]> line"));
    scene->addElement(comment, -1);
    auto *far = CfcVarElement::create(3, "FAR");
    scene->addElement(far, -1);
    // A number this large turns into "1e+06" under Qt's default six-digit formatting, which is
    // what the check on the saved text looks for.
    far->setPos(1000000, 40);
    // Taken away so that the save has to put the namespace declaration back; comment texts are
    // read from xhtml elements that use the prefix.
    body.document.documentElement().removeAttribute("xmlns:xhtml");
    const QString text = body.savedText();
    EXPECT_FALSE(text.contains("1e+06"));
    EXPECT_TRUE(body.document.documentElement().hasAttribute("xmlns:xhtml"));
    QDomDocument parsed;
    ASSERT_TRUE(parsed.setContent(text));
    auto again = body.reloaded();
    // Ids follow the order of adding: the comment got 1 and the variable 2.
    auto *c = again->item<CommentElement>(1);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->text(), QStringLiteral("a ]]> b\nsecond ]]]]> line"));
    ASSERT_TRUE(again->manager->itemById(2));
    EXPECT_EQ(again->manager->itemById(2)->pos(), QPointF(1000000, 40));
    // A paragraph with plain text, as another tool writes it.
    LoadedBody plain("<comment localId=\"1\"><position x=\"0\" y=\"0\"/><content><xhtml:p>plain</xhtml:p></content></comment>");
    ASSERT_TRUE(plain.item<CommentElement>(1));
    EXPECT_EQ(plain.item<CommentElement>(1)->text(), QStringLiteral("plain"));
}

TEST(CfcBody, BendPointsSurviveASave)
{
    // The third position has an x that is no number. It alone is dropped, and the two before it
    // remain as bend points.
    const QString pointIn = QStringLiteral("<graphicsConnection refLocalId=\"1\"><position x=\"100\" y=\"50\"/>"
                                           "<position x=\"100\" y=\"130\"/><position x=\"bad\" y=\"1\"/>"
                                           "</graphicsConnection>");
    LoadedBody body(inVar(1, 0, 40, "A") + outVar(2, 200, 120, "X", pointIn));
    ASSERT_EQ(body.manager->lineMap().size(), 1);
    // Lines are numbered on their own from 1, apart from the local ids of the items.
    CfcLineElement *line = body.manager->lineById(1);
    EXPECT_EQ(line->bendPoints(), (QList<QPoint> {QPoint(100, 50), QPoint(100, 130)}));
    auto again = body.reloaded();
    // Segments are compared and not only bend points, so the whole drawn course has to come back
    // after a save.
    EXPECT_EQ(again->manager->lineById(1)->segments(), line->segments());
}

TEST(CfcBody, LocateAndInstanceNames)
{
    LoadedBody body(blinkerBody());
    QGraphicsView view(body.manager->scene());
    EXPECT_TRUE(body.manager->isInstanceNameUsed("timer"));
    EXPECT_FALSE(body.manager->isInstanceNameUsed("Timer2"));
    // One position is reused for all three calls below, so a field keeps its value until it is set
    // again. The second call, for instance, still carries the input name "IN2".
    PouPosition where;
    where.kind = 1;
    where.elementId = 9;
    where.inputName = "IN2";
    body.manager->locateElement(where);
    auto *xorBlock = body.item<CfcBlockElement>(9);
    EXPECT_TRUE(xorBlock->isSelected());
    // The mark holds the name of the input to point at, while the selection falls on the block
    // itself.
    EXPECT_EQ(xorBlock->errorMark().kind, 2);
    EXPECT_EQ(xorBlock->errorMark().text, QStringLiteral("IN2"));
    // A line id that is no element id selects nothing.
    LoadedBody lines(inVar(20, 0, 0, "A") + outVar(21, 200, 0, "X", graphics(20)));
    QGraphicsView linesView(lines.manager->scene());
    ASSERT_TRUE(lines.manager->lineById(1));
    where.elementId = 1;
    lines.manager->locateElement(where);
    EXPECT_TRUE(lines.manager->scene()->selectedItems().isEmpty());
    where.elementId = 4;
    where.inputName.clear();
    where.hasStLine = true;
    body.manager->locateElement(where);
    auto *count = body.item<CfcVarElement>(4);
    EXPECT_EQ(count->errorMark().kind, 2);
    // With hasStLine set and no input name, the line into the variable's input pin is selected as
    // well, and the variable carries the mark.
    EXPECT_TRUE(count->linesAt(PinTypeAndInex(PinTypeAndInex::VarInputPin, 0)).first()->isSelected());
}

TEST(CfcBody, EditingViewsOfOneScene)
{
    LoadedBody body(blinkerBody());
    std::unique_ptr<QGraphicsView> a(body.manager->createView());
    std::unique_ptr<QGraphicsView> b(body.manager->createView());
    // Both views show the one scene, so an edit or a selection made in one is seen in the other.
    EXPECT_EQ(a->scene(), b->scene());
    EXPECT_TRUE(a->isInteractive());
    EXPECT_EQ(a->dragMode(), QGraphicsView::RubberBandDrag);
    // The cast brings the scene to the interface type, so that both sides compare as pointers of
    // the same type.
    EXPECT_EQ(body.manager->monitoredGraphic(), static_cast<CanMonitoredGraphicInterface *>(body.manager->scene()));
}

namespace {
// An element as the document writer writes it: attributes in the order of their names.
QString text(const QDomElement &element)
{
    QDomDocument d;
    // importNode makes a deep copy. Appending the element itself would move it out of the body
    // under test.
    d.appendChild(d.importNode(element, true));
    return xmlDocumentText(d);
}
} // namespace

// A save after no change leaves the written elements and the stamp as they were; a change
// to any item, made past the undo stack or through it, and an element put in from outside
// are written.
TEST(CfcBody, ASaveWritesTheBodyAgainOnlyWhenItChanged)
{
    LoadedBody body(blinkerBody());
    // A stamp of 0 means that the body has been neither saved nor kept since it was read.
    EXPECT_EQ(body.manager->savedStamp(), 0u);
    body.manager->saveBody();
    const QString first = text(body.fbd);
    const quint64 stamp = body.manager->savedStamp();
    EXPECT_NE(stamp, 0u);
    // Comparing QDomNode handles tells whether it is the same node, not whether the content is
    // equal. A save that rebuilt the elements with identical text would pass the text check and
    // fail this one.
    const QDomNode firstChild = body.fbd.firstChild();
    body.manager->saveBody();
    EXPECT_EQ(text(body.fbd), first);
    EXPECT_EQ(body.manager->savedStamp(), stamp);
    EXPECT_TRUE(body.fbd.firstChild() == firstChild);

    auto *timer = body.item<CfcBlockElement>(7);
    auto *count = body.item<CfcVarElement>(1);
    ASSERT_TRUE(timer && count);
    // The edits run one after another on the same body, each measured against the save before it.
    // Pin IN starts out negated, so toggling it removes the negated attribute; the expected text
    // therefore closes the tag right after the pin's name.
    const struct
    {
        const char *what;
        std::function<void()> edit;
        const char *written; // a text the save writes, when the items changed
    } edits[] = {
        {"a name", [&] { count->setName(QStringLiteral("Total")); }, "<expression>Total</expression>"},
        {"a position", [&] { count->setPos(44, 48); }, "<position x=\"44\" y=\"48\"/>"},
        {"a negation", [&] { timer->togglePinNegation(timer->inputPinByName("IN")); }, "<variable formalParameter=\"IN\">"},
        {"an item deleted through the undo stack",
         [&] {
             // deleteItems works on the selection, so it is cleared first and item 8 is the only
             // one deleted.
             body.manager->scene()->clearSelection();
             body.manager->itemById(8)->setSelected(true);
             body.manager->scene()->deleteItems();
         },
         "<inVariable localId=\"6\""},
        {"an element put in from outside",
         [&] { body.fbd.appendChild(body.document.createElement(QStringLiteral("stray"))); }, nullptr},
    };
    QString before = first;
    quint64 stampBefore = stamp;
    for (const auto &e : edits) {
        e.edit();
        body.manager->saveBody();
        const QString saved = text(body.fbd);
        // Every edit must give a new stamp, the stray element too, although the items did not
        // change: the save rebuilds the body and the stray is gone.
        EXPECT_NE(body.manager->savedStamp(), stampBefore) << e.what;
        EXPECT_FALSE(saved.contains(QStringLiteral("stray"))) << e.what;
        if (e.written) {
            EXPECT_NE(saved, before) << e.what;
            EXPECT_TRUE(saved.contains(QString::fromUtf8(e.written))) << e.what << "\n" << saved.toStdString();
        } else {
            // For the stray element the rebuilt text equals the one before it, because the items
            // alone determine what is written.
            EXPECT_EQ(saved, before) << e.what;
        }
        before = saved;
        stampBefore = body.manager->savedStamp();
    }
    // The later saves did not bring the deleted item back.
    EXPECT_EQ(body.manager->itemById(8), nullptr);
}

// A body read as this program writes it is kept once the project is read, so the first
// build after an open does not build every body again, and nothing of it is unread; one
// that holds anything the items do not write is written by the first save as they write it.
TEST(CfcBody, TheFirstSaveKeepsABodyReadAsItsItemsWriteIt)
{
    LoadedBody written(blinkerBody());
    written.manager->saveBody();
    QString children;
    // Collects the text of each item of a saved body. Loading these children unchanged is the one
    // case below that counts as written by this program.
    for (QDomElement e = written.fbd.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        children += text(e);
    // Each change spoils the text in one place. The lengths 7 and 16 are those of "<block " and
    // "<inputVariables>", so the first such tag is replaced and the others stay as written.
    const struct
    {
        const char *what;
        std::function<QString(QString)> change;
        bool kept;
    } cases[] = {
        {"as written", [](QString t) { return t; }, true},
        {"an attribute the items do not write",
         [](QString t) { return t.replace(t.indexOf(QLatin1String("<block ")), 7, QStringLiteral("<block width=\"3\" ")); },
         false},
        {"an element the items do not write",
         [](QString t) { return t.replace(t.indexOf(QLatin1String("<inputVariables>")), 16, QStringLiteral("<inputVariables><addData/>")); },
         false},
        {"a comment among the elements", [](QString t) { return QStringLiteral("<!-- by hand -->") + t; }, false},
        {"a text the items do not write",
         [](QString t) { return t.replace(t.indexOf(QLatin1String("<inputVariables>")), 16, QStringLiteral("<inputVariables>by hand")); },
         false},
    };
    for (const auto &c : cases) {
        LoadedBody body(c.change(children));
        // Remembered before anything is kept or saved, to see later whether the save left this
        // element in place or made a new one.
        const QDomElement first = body.fbd.firstChildElement();
        body.manager->keepIfAsWritten();
        // A stamp other than 0 right after keepIfAsWritten, before any save, is the sign that the
        // body was kept.
        EXPECT_EQ(body.manager->savedStamp() != 0, c.kept) << c.what;
        PartlyReadFile notes;
        body.manager->noteUnread(notes);
        if (c.kept)
            EXPECT_TRUE(notes.isWhole()) << c.what;
        body.manager->saveBody();
        // A kept body still has its first element after the save; otherwise the save has replaced
        // it.
        EXPECT_EQ(body.fbd.firstChildElement() == first, c.kept) << c.what;
        EXPECT_NE(body.manager->savedStamp(), 0u) << c.what;
        // A comment stays where it stood, as every save leaves it.
        QString saved = text(body.fbd);
        // Whatever was added, the save brings the text back to that of the untouched body. Only
        // the comment survives, so it is cut out before comparing.
        EXPECT_EQ(saved.remove(QStringLiteral("\n <!-- by hand -->")), text(written.fbd)) << c.what;
        // Either way the next save finds it as saved.
        const QDomElement kept = body.fbd.firstChildElement();
        const quint64 stamp = body.manager->savedStamp();
        body.manager->saveBody();
        // The second save finds nothing to do, whether the first one kept the elements or wrote
        // them.
        EXPECT_TRUE(body.fbd.firstChildElement() == kept) << c.what;
        EXPECT_EQ(body.manager->savedStamp(), stamp) << c.what;
    }
}

// What a save would not write back of a body as read is named, the first part found.
// Sizes, pin places and the execution order are the editor's own, the items' order too,
// and a comment beside the items stays where it stood.
TEST(CfcBody, WhatASaveWouldNotWriteBackIsNamed)
{
    // The placeholders take attributes for the pin IN1, the in-out part, and further content after
    // the outputs. The sizes, relPosition elements and executionOrderId are not written back by a
    // save, yet they must not be reported.
    const QString adder = QStringLiteral(
        "<block localId=\"3\" typeName=\"ADD\" width=\"70\" height=\"80\" executionOrderId=\"9\"><position x=\"160\" "
        "y=\"40\"/><inputVariables><variable formalParameter=\"IN1\"%1><connectionPointIn><relPosition x=\"0\" "
        "y=\"30\"/><connection refLocalId=\"1\"/></connectionPointIn></variable><variable formalParameter=\"IN2\">"
        "<connectionPointIn><connection refLocalId=\"2\"/></connectionPointIn></variable></inputVariables>%2"
        "<outputVariables><variable formalParameter=\"OUT\"><connectionPointOut><relPosition x=\"70\" y=\"30\"/>"
        "</connectionPointOut></variable></outputVariables>%3</block>");
    // Variables 1 and 2 feed the adder with id 3, and variable 4 reads its output OUT.
    const QString inputs = inVar(1, 40, 40, "a", "width=\"60\" height=\"30\"") + inVar(2, 40, 90, "b");
    const QString output = outVar(4, 290, 55, "c", "<connection refLocalId=\"3\" formalParameter=\"OUT\"/>");
    const QString plain = adder.arg(QString(), QStringLiteral("<inOutVariables/>"), QString());
    const struct
    {
        const char *what;
        QString body;
        // Compared with the whole reason, so the wording, the element and its parent all have to
        // match.
        const char *reason; // empty: read whole
    } cases[] = {
        {"as other tools write it", inputs + plain + output, ""},
        {"items in another order than their ids", output + plain + inputs, ""},
        {"a comment beside the items", "<!-- mine -->" + inputs + plain + output, ""},
        {"an element inside a block",
            inputs + adder.arg(QString(), QStringLiteral("<inOutVariables/>"), QStringLiteral("<note>mine</note>")) + output,
            "it holds the element \"note\" in \"block\", which is not read"},
        {"an attribute on a pin",
            inputs + adder.arg(QStringLiteral(" edge=\"rising\""), QStringLiteral("<inOutVariables/>"), QString()) + output,
            "it holds the attribute \"edge\" on \"variable\", which is not read"},
        {"an in-out pin",
            inputs
                + adder.arg(QString(),
                    QStringLiteral("<inOutVariables><variable formalParameter=\"IO\"><connectionPointIn/></variable>"
                                   "</inOutVariables>"),
                    QString())
                + output,
            "it holds the element \"variable\" in \"inOutVariables\", which is not read"},
        {"an item the editor does not take", inputs + plain + output + inVar(5, 40, 200, QString()),
            "it holds the element \"inVariable\" in \"FBD\", which is not read"},
        {"a comment inside an item", inVar(1, 40, 40, "a<!-- mine -->") + inVar(2, 40, 90, "b") + plain + output,
            "it holds a comment in \"expression\", which is not read"},
        {"an element of another kind", inputs + plain + output + "<jump localId=\"7\"><position x=\"1\" y=\"1\"/></jump>",
            "it holds the element \"jump\" in \"FBD\", which is not read"},
    };
    for (const auto &c : cases) {
        // Names the case in each failure below, including one raised inside a called function.
        SCOPED_TRACE(c.what);
        LoadedBody body(c.body);
        PartlyReadFile notes;
        body.manager->noteUnread(notes);
        EXPECT_EQ(notes.reason(), QLatin1String(c.reason));
        // What a save wrote reads whole.
        std::unique_ptr<LoadedBody> again = body.reloaded();
        PartlyReadFile written;
        again->manager->noteUnread(written);
        EXPECT_TRUE(written.isWhole()) << written.reason().toStdString();
    }
}

// A project read as this program writes it keeps its bodies from the open on: the first
// save writes the document from their kept text, and that text is what the elements hold,
// before an edit and after one.
TEST(CfcBody, AProjectReadAsWrittenKeepsItsBodiesFromTheOpen)
{
    // One factory makes the body managers of all three projects in this test, so it is declared
    // before them and outlives them.
    CfcBodyManagerFactory factory(shippedCatalogue());
    const auto read = [](const QByteArray &bytes) {
        QDomDocument document;
        QString error;
        // EXPECT is used and not ASSERT, since ASSERT returns without a value and this lambda has
        // to return a document.
        EXPECT_TRUE(PlcDocumentFile::parse(bytes, &document, &error)) << error.toStdString();
        return document;
    };
    // Three programs of Blinker's body, as another tool would give them, then saved by this program.
    QByteArray written;
    {
        PouInterfaceStore store;
        std::unique_ptr<Project> made(Project::createNew(nullptr, &store, &factory));
        // A new project already has one CFC program, so adding two gives the three empty FBD
        // elements counted below.
        made->addCfcProgram(QStringLiteral("A"));
        made->addCfcProgram(QStringLiteral("B"));
        made->save();
        QString text = QString::fromUtf8(PlcDocumentFile::serialize(made->document()));
        ASSERT_EQ(text.count(QStringLiteral("<FBD/>")), 3);
        text.replace(QStringLiteral("<FBD/>"), QStringLiteral("<FBD>") + blinkerBody() + QStringLiteral("</FBD>"));
        PouInterfaceStore otherStore;
        std::unique_ptr<Project> other(Project::load(read(text.toUtf8()), nullptr, &otherStore, &factory));
        // Blinker's text is not in the form this program writes, so none of the bodies may be kept
        // at the open and every stamp is still 0.
        for (const PlcPou *pou : other->pouList())
            EXPECT_EQ(pou->bodyManager()->savedStamp(), 0u) << pou->name().toStdString();
        other->save();
        written = PlcDocumentFile::serialize(other->document(), other->keptBodies());
        // Writing from the kept text must give the same bytes as writing from the elements. If the
        // two ever differed, the file would not match the document in memory.
        ASSERT_EQ(written, PlcDocumentFile::serialize(other->document()));
    }
    PouInterfaceStore store;
    QDomDocument document = read(written);
    std::unique_ptr<Project> project(Project::load(document, nullptr, &store, &factory));
    ASSERT_EQ(project->pouList().size(), 3);
    // First child nodes of each body as opened, kept to show later that the save did not rebuild
    // them.
    QList<QDomNode> firstChildren;
    for (const PlcPou *pou : project->pouList()) {
        EXPECT_NE(pou->bodyManager()->savedStamp(), 0u) << pou->name().toStdString();
        firstChildren << pou->bodyManager()->bodyElement().firstChild();
    }
    PartlyReadFile notes;
    project->noteUnreadParts(notes);
    EXPECT_TRUE(notes.isWhole()) << notes.reason().toStdString();
    project->save();
    for (int i = 0; i < firstChildren.size(); ++i)
        EXPECT_TRUE(project->pouList().at(i)->bodyManager()->bodyElement().firstChild() == firstChildren.at(i));
    // Opening and saving without an edit gives back the same bytes.
    EXPECT_EQ(PlcDocumentFile::serialize(project->document(), project->keptBodies()), written);

    // Only program B is edited, so the other two can still be written from their kept text while
    // B's has to be made anew.
    auto *b = static_cast<CFCManager *>(project->findPou(QStringLiteral("B"))->bodyManager());
    auto *count = dynamic_cast<CfcVarElement *>(b->itemById(1));
    ASSERT_TRUE(count);
    count->setName(QStringLiteral("Total"));
    project->save();
    const QByteArray edited = PlcDocumentFile::serialize(project->document(), project->keptBodies());
    // Were B's old kept text still in use, the name "Total" would be in the elements and missing
    // from the written file.
    EXPECT_EQ(edited, PlcDocumentFile::serialize(project->document()));
    // Exactly one hit shows that the edit reached B alone, although all three programs started
    // from the same body.
    EXPECT_EQ(edited.count("<expression>Total</expression>"), 1);
}
