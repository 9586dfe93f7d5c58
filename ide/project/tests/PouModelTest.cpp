/*
 * Exercises how POUs are made, loaded, edited and saved inside a project, with documents that live
 * in memory. A test gets its project from Project::createNew or, through loadProject, from a piece
 * of XML, works on a POU, then checks either the POU object or the DOM elements behind it. Edits
 * such as a name or description reach the DOM at save(), so element checks follow that call. Where
 * the graphical body matters, a RecordingFactory supplies bodies that note what the POU passes to
 * them. The store, and any factory, is declared before the project that gets its address, so it is
 * destroyed after it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "project/CompiledInstanceTable.h"
#include "variables/LocalVarTableManager.h"
#include "project/PouDomHelper.h"
#include "TestSupport.h"
#include "variables/Variable.h"
#include "project/plc_pou.h"

namespace {
const QString cfcBody = QStringLiteral("<body><FBD/></body>");

// The given text becomes the POU part of a minimal project, so a test writes just its pou
// elements. The caller owns the result, and the store must outlive it. No factory is passed, so
// these projects have plain bodies.
std::unique_ptr<Project> loadProject(PouInterfaceStore &store, const QString &pous)
{
    return std::unique_ptr<Project>(Project::load(parseDocument(minimalProject(pous, "")), nullptr, &store));
}
} // namespace

TEST(PouModel, IdsRunOnAcrossProjects)
{
    PouInterfaceStore store;
    // The counter is shared by the whole process and other tests may have moved it, so the checks
    // count from this value instead of from zero.
    quint32 before = PlcPou::lastId();
    {
        std::unique_ptr<Project> p(Project::createNew(nullptr, &store));
        EXPECT_EQ(p->pouList().first()->id(), before + 1);
        EXPECT_EQ(p->addCfcFunction("f")->id(), before + 2);
    }
    // The first project used before + 1 for its main program and before + 2 for "f". It is
    // destroyed by now, yet counting goes on at before + 3: closing a project gives no ids back.
    std::unique_ptr<Project> q(Project::createNew(nullptr, &store));
    EXPECT_EQ(q->pouList().first()->id(), before + 3);
}

TEST(PouModel, DuplicateNamesGetUniqueNamesOnLoad)
{
    PouInterfaceStore store;
    // The two names differ in letter case alone, which already counts as a clash. The first POU
    // keeps its name and the later one gets the suffix "_1".
    auto p = loadProject(store,
        "<pou name=\"main\" pouType=\"program\"><interface/>" + cfcBody
            + "</pou>"
              "<pou name=\"MAIN\" pouType=\"program\"><interface/>"
            + cfcBody + "</pou>");
    ASSERT_EQ(p->pouList().size(), 2);
    PlcPou *second = p->pouList().at(1);
    EXPECT_EQ(second->name(), "MAIN_1");
    // Loading renames the object and leaves the element as it was read. The two disagree until
    // save() writes the new name.
    EXPECT_EQ(second->pouElement().attribute("name"), "MAIN");
    p->save();
    EXPECT_EQ(second->pouElement().attribute("name"), "MAIN_1");
}

TEST(PouModel, NamesAndTypesFromOutsideAreChecked)
{
    PouInterfaceStore store;
    // Six elements, of which one is taken. Three fail on their name: a leading digit with a space
    // and a dash, a path, and an empty string. "Prog" fails because the pouType value is case
    // sensitive, and "Text" because its body is ST, with neither FBD nor LDD.
    auto p = loadProject(store,
        "<pou name=\"Calc\" pouType=\"function\"><interface><returnType><derived name=\"MyT\"/>"
        "</returnType></interface>"
            + cfcBody
            + "</pou>"
              "<pou name=\"1 bad-name\" pouType=\"function\"><interface/>"
            + cfcBody
            + "</pou>"
              "<pou name=\"../../evil_pou\" pouType=\"program\"><interface/>"
            + cfcBody
            + "</pou>"
              "<pou name=\"\" pouType=\"functionBlock\"><interface/>"
            + cfcBody
            + "</pou>"
              "<pou name=\"Prog\" pouType=\"Program\"><interface/>"
            + cfcBody
            + "</pou>"
              "<pou name=\"Text\" pouType=\"program\"><interface/><body><ST/></body></pou>");
    QStringList names;
    for (const PlcPou *pou : p->pouList())
        names << pou->name();
    // A name that cannot be stored as it stands is not rewritten: the POU is not taken, and told.
    EXPECT_EQ(names, (QStringList {"Calc"}));
    // The list follows document order and holds the bad names alone. "Prog" and "Text" are passed
    // over without an entry.
    EXPECT_EQ(p->refusedPous(),
              (QStringList{"the POU \"1 bad-name\" is not taken, since a POU name is a letter or \"_\" followed by "
                           "letters, digits and \"_\"",
                           "the POU \"../../evil_pou\" is not taken, since a POU name is a letter or \"_\" followed by "
                           "letters, digits and \"_\"",
                           "the POU \"\" is not taken, since a POU name is a letter or \"_\" followed by "
                           "letters, digits and \"_\""}));
    EXPECT_FALSE(Project::pouNameRefusal("../../evil_pou").isEmpty());
    EXPECT_TRUE(Project::pouNameRefusal("_evil_pou1").isEmpty());
    auto *fc = static_cast<PlcFc *>(p->pouList().first());
    EXPECT_EQ(fc->returnType(), "MyT");
    // Elements that gave no POU stay in the document.
    EXPECT_EQ(p->pousElement().childNodes().size(), 6);

    fc->setReturnType("Other");
    fc->save();
    // A QDomElement is a handle to a shared node, so this one is fetched once and read again after
    // the later saves. That works as long as save() refills the returnType element and does not
    // replace it.
    const QDomElement rt = fc->domHelper()->returnTypeElement();
    EXPECT_EQ(childTags(rt), QStringList {"derived"});
    EXPECT_EQ(rt.firstChildElement().attribute("name"), "Other");
    // An elementary type is written as its own tag, while a user type such as "Other" becomes a
    // derived element with a name attribute. The old child has to go, or the element would hold
    // two types.
    fc->setReturnType("INT");
    fc->save();
    EXPECT_EQ(childTags(rt), QStringList {"INT"});
    // Text that cannot be a type name must not reach the document. The last good type, INT, stays
    // in the element.
    fc->setReturnType("not a type");
    fc->save();
    EXPECT_EQ(childTags(rt), QStringList {"INT"});
}

TEST(PouModel, NewElementsHaveTheirSkeleton)
{
    PouInterfaceStore store;
    std::unique_ptr<Project> p(Project::createNew(nullptr, &store));
    // The cast relies on addCfcFunction making a PlcFc. Until a return type is set, a new function
    // returns BOOL, and its interface already says so.
    auto *f1 = static_cast<PlcFc *>(p->addCfcFunction("F1"));
    EXPECT_EQ(f1->returnType(), "BOOL");
    const QDomElement e = f1->pouElement();
    EXPECT_EQ(e.attribute("pouType"), "function");
    EXPECT_EQ(childTags(e), (QStringList {"interface", "body"}));
    EXPECT_EQ(childTags(e.firstChildElement("interface")), QStringList {"returnType"});
    EXPECT_EQ(childTags(e.firstChildElement("interface").firstChildElement()), QStringList {"BOOL"});
    EXPECT_EQ(childTags(e.firstChildElement("body")), QStringList {"FBD"});
    // A ladder body starts with two children, the LDD drawing and an ST element, so stBody() finds
    // something before any code is generated. The CFC body above has FBD alone.
    PlcPou *ld = p->addLdProgram("L");
    EXPECT_EQ(childTags(ld->pouElement().firstChildElement("body")), (QStringList {"LDD", "ST"}));
    EXPECT_FALSE(ld->domHelper()->stBody().isNull());
    EXPECT_TRUE(p->findPou("main")->domHelper()->returnTypeName().isEmpty());

    p->deletePou(f1);
    QStringList names;
    // The pou element is gone as soon as deletePou returns, with no save() in between, and the
    // others keep their order.
    for (QDomElement c = p->pousElement().firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
        names << c.attribute("name");
    EXPECT_EQ(names, (QStringList {"main", "L"}));
}

TEST(PouModel, LoadedFunctionReturnTypeReachesCatalogue)
{
    PouInterfaceStore store;
    auto p = loadProject(store,
        "<pou name=\"F\" pouType=\"function\"><interface><returnType><INT/></returnType>"
        "<inputVars><variable name=\"A\"><type><INT/></type></variable></inputVars>"
        "</interface>"
            + cfcBody + "</pou>");
    EXPECT_EQ(static_cast<PlcFc *>(p->pouList().first())->returnType(), "INT");
    // Loading is enough to fill the store; nothing is edited or saved first. Kind 3 stands for a
    // function, and its return value is listed as a pin named "OUT" beside the declared input "A".
    EXPECT_EQ(store.blockKind("F"), 3);
    EXPECT_EQ(store.pinType("F", "OUT"), "INT");
    EXPECT_EQ(store.pinType("F", "A"), "INT");
}

TEST(PouModel, Descriptions)
{
    PouInterfaceStore store;
    std::unique_ptr<Project> p(Project::createNew(nullptr, &store));
    PlcPou *pou = p->pouList().first();
    // A description of nothing but white space counts as none, so save() writes no documentation
    // element.
    pou->setDocumentation("  \n ");
    pou->save();
    EXPECT_TRUE(pou->domHelper()->documentationElement().isNull());
    pou->setDocumentation(" two  words ");
    pou->save();
    const QDomElement doc = pou->domHelper()->documentationElement();
    ASSERT_FALSE(doc.isNull());
    // The documentation element has to come after interface and body. Its text sits in a CDATA
    // section, with the outer and doubled spaces kept as typed.
    EXPECT_EQ(pou->pouElement().lastChildElement(), doc);
    EXPECT_EQ(doc.firstChildElement().tagName(), "xhtml:p");
    EXPECT_EQ(doc.firstChildElement().firstChild().toCDATASection().data(), " two  words ");

    // Going through text and a fresh parse shows that the spaces survive in the written file and
    // not just in the live DOM.
    QDomDocument reread = parseDocument(p->document().toString());
    std::unique_ptr<Project> q(Project::load(reread, nullptr, &store));
    EXPECT_EQ(q->pouList().first()->documentation(), " two  words ");
    // A cleared description leaves the file too.
    q->pouList().first()->setDocumentation(QString());
    q->save();
    EXPECT_TRUE(q->pouList().first()->domHelper()->documentationElement().isNull());
}

TEST(PouModel, VariablesLocateAndRename)
{
    RecordingFactory factory;
    PouInterfaceStore store;
    std::unique_ptr<Project> p(Project::createNew(nullptr, &store, &factory));
    PlcPou *pou = p->pouList().first();
    // The cast is valid because the project was created with the RecordingFactory; a plain body
    // here would make it undefined behaviour.
    auto *body = static_cast<RecordingBody *>(pou->bodyManager());
    pou->addVariable("x", "INT");
    EXPECT_TRUE(pou->isVariableNameUsed("x"));
    EXPECT_TRUE(pou->renameVariable("x", "y"));
    EXPECT_FALSE(pou->renameVariable("nothing", "z"));
    EXPECT_EQ(pou->variableNames(), QStringList {"y"});

    // The first field picks the target, 1 for the body and 0 for the variable table. An element id
    // of -1 means no element, so the first call does nothing although "y" exists, and a blank name
    // selects nothing. Then {1, 7} hands id 7 to the body, and {0, -1, "y"} selects the variable.
    pou->locate({1, -1, "y", {}});
    pou->locate({0, -1, "   ", {}});
    EXPECT_TRUE(body->located.isEmpty());
    EXPECT_TRUE(pou->selectedVariable().isEmpty());
    pou->locate({1, 7, QString(), {}});
    EXPECT_EQ(body->located, QList<int> {7});
    pou->locate({0, -1, "y", {}});
    EXPECT_EQ(pou->selectedVariable(), "y");

    // The two calls differ in the new name alone. "y" is already a variable of this POU, so the
    // rename stops before the body; "B" is not, so the body gets "A->B".
    pou->syncRenamedVariable("A", "y");
    EXPECT_TRUE(body->renames.isEmpty());
    pou->syncRenamedVariable("A", "B");
    EXPECT_EQ(body->renames, QStringList {"A->B"});
}

// Every way a project makes a POU takes the project's factory; a project without one keeps plain bodies.
TEST(PouModel, BodiesComeFromTheProjectsFactory)
{
    const QString ldFunction = "<pou name=\"L\" pouType=\"function\"><interface><returnType><INT/></returnType>"
                               "</interface><body><LDD/></body></pou>";
    // Each row names a POU, the body type it must have and the step that adds it. The last row has
    // an empty function, which tests as false below and switches to loading the same ladder
    // function from a document.
    const struct
    {
        const char *pou;
        int bodyType;
        // Adds the POU to a new project; none: the POU is read with the document.
        std::function<void(Project &)> add;
    } cases[] = {
        {"main", BodyManager::CfcBody, [](Project &) { }},
        {"P", BodyManager::CfcBody, [](Project &p) { p.addCfcProgram("P"); }},
        {"F", BodyManager::LdBody, [](Project &p) { p.addLdFunction("F"); }},
        {"B", BodyManager::CfcBody, [](Project &p) { p.addCfcFunctionBlock("B"); }},
        {"N", BodyManager::LdBody,
            [](Project &p) { p.addNewPou(PlcPou::ProgramPou_, BodyManager::LdBody, "N", nullptr); }},
        {"L", BodyManager::LdBody, [&](Project &p) { p.addPouFromXml(parseDocument(ldFunction).documentElement()); }},
        {"L", BodyManager::LdBody, nullptr},
    };
    for (const auto &c : cases) {
        // Seven rows, each with and without a factory, make fourteen fresh projects. The
        // dynamic_cast must succeed exactly when a factory was given.
        for (const bool withFactory : {true, false}) {
            RecordingFactory factory;
            BodyManagerFactory *bodies = withFactory ? &factory : nullptr;
            PouInterfaceStore store;
            std::unique_ptr<Project> p(c.add ? Project::createNew(nullptr, &store, bodies)
                                             : Project::load(parseDocument(minimalProject(ldFunction, "")), nullptr,
                                                             &store, bodies));
            if (c.add)
                c.add(*p);
            PlcPou *pou = p->findPou(c.pou);
            ASSERT_TRUE(pou && pou->bodyManager()) << c.pou;
            EXPECT_EQ(pou->bodyManager()->bodyType(), c.bodyType) << c.pou;
            EXPECT_EQ(dynamic_cast<RecordingBody *>(pou->bodyManager()) != nullptr, withFactory)
                << c.pou << (c.add ? " added" : " read") << (withFactory ? " with" : " without") << " a factory";
        }
    }
}

TEST(PouModel, UniqueInstanceNamesIgnoreCase)
{
    PouInterfaceStore store;
    std::unique_ptr<Project> p(Project::createNew(nullptr, &store));
    PlcPou *pou = p->pouList().first();
    pou->addVariable("TON_0", "TON");
    pou->addVariable("TON_2", "TON");
    // The first free number is taken, not the one after the highest: 0 and 2 are in use, so the
    // answer is 1.
    EXPECT_EQ(pou->bodyManager()->makeUniqueName("TON"), "TON_1");
    PlcPou *other = p->addCfcProgram("other");
    other->addVariable("ton_0", "TON");
    // If letter case counted, "TON_0" would still be free beside "ton_0" and would be the answer
    // here.
    EXPECT_EQ(other->bodyManager()->makeUniqueName("TON"), "TON_1");
}

TEST(PouModel, LadderStackSizedByLargestSlotCount)
{
    RecordingFactory factory;
    PouInterfaceStore store;
    std::unique_ptr<Project> p(Project::createNew(nullptr, &store, &factory));
    PlcPou *ld = p->addLdFunctionBlock("Belt");
    // These fields play the part of an editor: five stack slots in use, and an instance "t" whose
    // input PT is wired to T#2s. At save() the count becomes the size of the stack array, and the
    // PT value becomes a structValue initial value on "t".
    static_cast<RecordingBody *>(ld->bodyManager())->slotCount = 5;
    static_cast<RecordingBody *>(ld->bodyManager())->referenced = {{"t", {{"PT", "T#2s"}}}};
    ld->addVariable("t", "TON");
    ld->save();
    // The stack variable is looked up in the last section of the interface, while the POU's own
    // "t" is in the first. Its upper bound is the slot count itself, 5, not 4.
    const QDomElement msv = ld->domHelper()->interfaceElement().lastChildElement().firstChildElement();
    EXPECT_EQ(msv.attribute("name"), "MSV");
    EXPECT_EQ(
        msv.firstChildElement("type").firstChildElement("array").firstChildElement("dimension").attribute("upper"),
        "5");
    const QDomElement t = ld->domHelper()->interfaceElement().firstChildElement().firstChildElement();
    EXPECT_EQ(t.firstChildElement("initialValue").firstChildElement().tagName(), "structValue");
    // Reading skips the stack again.
    std::unique_ptr<Project> q(Project::load(parseDocument(p->document().toString()), nullptr, &store));
    EXPECT_EQ(q->findPou("Belt")->variableNames(), QStringList {"t"});
}

TEST(PouModel, InstanceNamesFromCompiledTable)
{
    // The stub answers to "MOTOR" alone while the block is called "Motor", so the lookup must turn
    // the name to upper case first.
    struct Table : CompiledInstanceTable
    {
        QStringList instancePaths(const QString &type) const override
        {
            return type == "MOTOR" ? QStringList {"RES0.INSTANCE0.M1"} : QStringList();
        }
    } table;
    PouInterfaceStore store;
    std::unique_ptr<Project> p(Project::createNew(nullptr, &store));
    auto *fb = static_cast<PlcFb *>(p->addCfcFunctionBlock("Motor"));
    EXPECT_TRUE(fb->instanceNames().isEmpty());
    // The block existed before the table was set and still finds its instance, so the table is
    // asked at call time. It is a local object declared ahead of the project, which keeps the
    // pointer valid.
    p->setCompiledInstances(&table);
    EXPECT_EQ(fb->instanceNames(), QStringList {"RES0.INSTANCE0.M1"});
    // Another project sees none of them.
    PouInterfaceStore otherStore;
    std::unique_ptr<Project> other(Project::createNew(nullptr, &otherStore));
    EXPECT_TRUE(static_cast<PlcFb *>(other->addCfcFunctionBlock("Motor"))->instanceNames().isEmpty());
    EXPECT_TRUE(fb->monitorAddresses().isEmpty());
}

TEST(PouModel, LadderStackKeptWhileNoEditorKnowsIt)
{
    PouInterfaceStore store;
    auto p = loadProject(store,
        "<pou name=\"L\" pouType=\"program\"><interface><localVars><variable name=\"MSV\">"
        "<type><array><dimension lower=\"0\" upper=\"7\"/><baseType><BOOL/></baseType>"
        "</array></type></variable></localVars></interface><body><LDD/><ST/></body></pou>");
    PlcPou *ld = p->pouList().first();
    EXPECT_TRUE(ld->variableNames().isEmpty());
    // The MSV variable is hidden from the variable list, and without a factory no editor can tell
    // its size. Saving must then keep the bound that was read, 7, since a smaller array would no
    // longer fit the ladder code.
    ld->save();
    const QDomElement dim = ld->domHelper()
                                ->interfaceElement()
                                .lastChildElement()
                                .firstChildElement()
                                .firstChildElement("type")
                                .firstChildElement("array")
                                .firstChildElement("dimension");
    EXPECT_EQ(dim.attribute("upper"), "7");
}
