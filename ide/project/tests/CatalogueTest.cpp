/*
 * Checks the block catalogue: how descriptions are made from standard functions, library blocks
 * and project POUs, and how the store keeps them by name. Small hand-made records feed most cases;
 * the last one reads the shipped data files. The kind numbers run through the whole file: 0 for an
 * unknown block, 1 and 2 for functions and function blocks from libraries, 3 and 4 for those of
 * the project. Where names clash, the project's POU hides the library block and gives the name
 * back when it is deleted or renamed.
 */
#include <gtest/gtest.h>

#include "project/BlockLibraries.h"
#include "variables/LocalVarTableManager.h"
#include "project/PouLibraryReader.h"
#include "TestSupport.h"
#include "variables/Variable.h"
#include "project/plc_pou.h"

namespace {
// base is the number of the first numbered input pin: 1 gives IN1, IN2 and 0 gives IN0, IN1.
IECStandardFuncPara standard(const QString &name, const QStringList &inputs, int base = 1)
{
    IECStandardFuncPara r;
    r.name = name;
    r.inputs = inputs;
    r.output = "ANY_NUM";
    r.baseInputNo = base;
    return r;
}

// In a pin record the fourth value decides whether the pin can appear among the configParams, and
// the last is its initial value. Only a function gets a return type.
FuncBlockPara libraryBlock(const QString &name, bool isFb)
{
    FuncBlockPara r;
    r.name = name;
    r.isFunctionBlock = isFb;
    r.returnType = isFb ? QString() : "INT";
    r.inputs = {{"IN", "INT", "", true, "1"}};
    r.outputs = {{"Q", "BOOL", "", true, ""}};
    return r;
}
} // namespace

TEST(BlockCatalogue, StandardFunctionPins)
{
    struct Case
    {
        QStringList inputs;
        int base;
        QStringList pins;
    };
    // Spaces around a type are dropped. N, MN and MX become pins of that name, and a single
    // generic input left beside them is called IN without a number. The match is case-sensitive:
    // "n" counts as a type, so that case gives IN1, IN2.
    const QList<Case> cases = {
        {{" ANY_NUM", "ANY_NUM "}, 1, {"IN1", "IN2"}},
        {{"ANY_NUM", "ANY_NUM"}, 0, {"IN0", "IN1"}},
        {{"ANY_BIT", "N"}, 1, {"IN", "N"}},
        {{"MN", "ANY", "MX"}, 1, {"MN", "IN", "MX"}},
        {{"ANY_BIT", "n"}, 1, {"IN1", "IN2"}},
    };
    for (const Case &c : cases) {
        const BlockDescription d = BlockDescription::fromStandardFunction(standard("F", c.inputs, c.base));
        EXPECT_EQ(d.inputs, c.pins);
        EXPECT_EQ(d.inputCount, c.pins.size());
        EXPECT_EQ(d.outputs, QStringList {"OUT"});
        EXPECT_EQ(d.kind, 1);
    }
    const BlockDescription shift = BlockDescription::fromStandardFunction(standard("SHL", {"ANY_BIT", "N"}));
    // N stands in the input list as a name, so its type has to come from the description: ANY_INT.
    EXPECT_EQ(shift.pinType("N"), "ANY_INT");
    EXPECT_EQ(shift.pinsByName.value("N").description(), "Number of bits to be shifted");
    EXPECT_EQ(shift.extensionType, "N");
    const BlockDescription limit = BlockDescription::fromStandardFunction(standard("LIMIT", {"MN", "ANY", "MX"}));
    // MX takes the type of the generic input beside it.
    EXPECT_EQ(limit.pinType("MX"), "ANY");
    EXPECT_EQ(limit.pinsByName.value("OUT").varClass(), "RESULT");
}

TEST(BlockCatalogue, LibraryBlocks)
{
    FuncBlockPara fn = libraryBlock("LibF", false);
    const BlockDescription f = BlockDescription::fromLibraryBlock(fn);
    EXPECT_EQ(f.kind, 1);
    EXPECT_FALSE(f.isFunctionBlock);
    EXPECT_EQ(f.inputs, QStringList {"IN"});
    // The result pin OUT comes before the declared outputs.
    EXPECT_EQ(f.outputs, (QStringList {"OUT", "Q"}));
    // Q carries the same flag as IN but is missing here, while the function block below does list
    // its Q.
    EXPECT_EQ(f.configParams, QStringList {"IN"});
    EXPECT_EQ(f.pinType("OUT"), "INT");
    EXPECT_EQ(f.pinInitValue("IN"), "1");

    FuncBlockPara fbRecord = libraryBlock("LibB", true);
    fbRecord.inouts = {{"IO", "INT", "", false, ""}};
    fbRecord.localVariables = {{"L", "INT", "", true, ""}};
    fbRecord.isLogoFB = true;
    const BlockDescription b = BlockDescription::fromLibraryBlock(fbRecord);
    EXPECT_EQ(b.kind, 2);
    EXPECT_TRUE(b.isLogoFB);
    // An in-out pin stands on both sides, after the plain inputs and after the plain outputs. IO
    // is absent from configParams because its flag is false.
    EXPECT_EQ(b.inputs, (QStringList {"IN", "IO"}));
    EXPECT_EQ(b.outputs, (QStringList {"Q", "IO"}));
    EXPECT_EQ(b.configParams, (QStringList {"IN", "Q", "L"}));
    EXPECT_EQ(b.pins().size(), 4);

    PouInterfaceStore store;
    // The second argument marks the blocks as coming from a user library.
    store.addLibraryBlocks({fn, fbRecord}, true);
    EXPECT_TRUE(store.blockDescription("LibB").isUserLibrary);
    EXPECT_EQ(store.functionBlockNames(), QStringList {"LibB"});
    EXPECT_FALSE(store.pinToolTip("LibB", "IN").isEmpty());
    EXPECT_TRUE(store.pinType("LibB", "nope").isEmpty());
}

TEST(BlockCatalogue, NamesAndDefaults)
{
    PouInterfaceStore store;
    store.addStandardFunctions(
        {standard("abs", {"ANY_NUM"}), standard("ADD", {"ANY_NUM", "ANY_NUM"}), standard("Abs", {"ANY_NUM"})});
    // Sorted by character code, so "ADD" comes before "Abs" ('D' is below 'b') and capitals before
    // "abs". Names that differ only in case are separate entries.
    EXPECT_EQ(store.blockNames(), (QStringList {"ADD", "Abs", "abs"}));
    // An unknown name gives a default description instead of an error, so callers can tell it by
    // kind 0.
    const BlockDescription none = store.blockDescription("missing");
    EXPECT_EQ(none.kind, 0);
    EXPECT_EQ(none.baseInputNumber, 1);
    EXPECT_EQ(none.inputCount, 2);
    EXPECT_EQ(store.blockKind("missing"), 0);
    store.removeBlock("missing");
    store.clear();
    EXPECT_TRUE(store.blockNames().isEmpty());
}

TEST(BlockCatalogue, ProjectPous)
{
    PouInterfaceStore store;
    std::unique_ptr<Project> p(Project::createNew(nullptr, &store));
    auto *fc = static_cast<PlcFc *>(p->addCfcFunction("Calc"));
    fc->setReturnType("INT");
    // addVariable() takes no class, so it is set afterwards on the last variable, the one just
    // added.
    auto add = [&](const QString &name, const QString &cls) {
        fc->addVariable(name, "INT");
        fc->variableTableManager()->variables().last()->setVarClass(cls);
    };
    add("A", "VAR_INPUT");
    add("B", "VAR_IN_OUT");
    add("C", "VAR");
    // Registered after the return type and the classes are set, so the entry is made from the
    // finished interface.
    fc->registerInterface();
    const BlockDescription d = store.blockDescription("Calc");
    EXPECT_EQ(d.kind, 3);
    // B is VAR_IN_OUT and shows up as input and output; C is a plain VAR and shows up as neither.
    EXPECT_EQ(d.inputs, (QStringList {"A", "B"}));
    EXPECT_EQ(d.outputs, (QStringList {"OUT", "B"}));
    ASSERT_EQ(d.pins().size(), 3);
    EXPECT_EQ(d.pins().first().type(), "INT");
    EXPECT_TRUE(store.ldDefineAdapter("Calc") != nullptr);
    EXPECT_FALSE(store.ldDefineAdapter("Calc")->isFunctionBlock());
    // A program has no entry.
    EXPECT_FALSE(store.contains("main"));
}

TEST(BlockCatalogue, ProjectPouGivesLibraryBlockBack)
{
    PouInterfaceStore store;
    store.addLibraryBlocks({libraryBlock("TON", true), libraryBlock("Scale", false)}, false);
    std::unique_ptr<Project> p(Project::createNew(nullptr, &store));
    PlcPou *mine = p->addCfcFunction("Scale");
    mine->registerInterface();
    EXPECT_EQ(store.blockKind("Scale"), 3);
    // Saving registers the POU a second time; the hidden library block must survive that and come
    // back after the deletion.
    mine->save();
    p->deletePou(mine);
    EXPECT_EQ(store.blockKind("Scale"), 1);

    PlcPou *fb = p->addCfcFunctionBlock("TON");
    fb->registerInterface();
    EXPECT_EQ(store.blockKind("TON"), 4);
    // Renaming frees the old name, so the library's TON (kind 2) shows again beside the project's
    // MyTimer (kind 4).
    fb->rename("MyTimer");
    EXPECT_EQ(store.blockKind("TON"), 2);
    EXPECT_EQ(store.blockKind("MyTimer"), 4);

    // Unlinking a library leaves a project POU of the same name registered.
    PlcPou *again = p->addCfcFunction("Scale");
    again->registerInterface();
    store.removeLibraryBlocks({libraryBlock("Scale", false)});
    EXPECT_EQ(store.blockKind("Scale"), 3);
    p->deletePou(again);
    // The library entry was removed while the POU hid it, so this time nothing comes back.
    EXPECT_FALSE(store.contains("Scale"));
}

// Holders of an adapter pointer rely on it: an update of the same kind of block changes the
// adapter in place, and a replaced or removed one stays readable.
TEST(BlockCatalogue, AdaptersStayValid)
{
    PouInterfaceStore store;
    store.addLibraryBlocks({libraryBlock("X", true)}, false);
    BlockDefineAdapter *adapter = store.ldDefineAdapter("X");
    ASSERT_NE(adapter, nullptr);
    FuncBlockPara changed = libraryBlock("X", true);
    changed.inputs.append({"EXTRA", "INT", "", false, ""});
    store.addLibraryBlocks({changed}, false);
    EXPECT_EQ(store.ldDefineAdapter("X"), adapter);
    EXPECT_EQ(adapter->description().inputs, (QStringList {"IN", "EXTRA"}));
    // Now a function of that name: a new adapter; the old one keeps its last entry.
    store.addLibraryBlocks({libraryBlock("X", false)}, false);
    EXPECT_NE(store.ldDefineAdapter("X"), adapter);
    EXPECT_TRUE(adapter->isFunctionBlock());
    store.removeBlock("X");
    store.clear();
    // Still readable after the store was cleared, with the two inputs IN and EXTRA of its last
    // state as a function block.
    EXPECT_EQ(adapter->description().name, "X");
    EXPECT_EQ(adapter->description().inputs.size(), 2);
}

TEST(BlockCatalogue, ShippedDataFillsTheCatalogue)
{
    const QString dist = QStringLiteral(NOXA_DIST_DIR);
    const QList<BlockLibrary> libraries = BlockLibraries::loadStandardLibraries(dist);
    QStringList names;
    for (const BlockLibrary &library : libraries) {
        if (library.first == "Standard_Function_Blocks.xml")
            for (const FuncBlockPara &b : library.second)
                names << b.name;
    }
    // The comparison covers the order too, so the blocks must come in the order the file lists
    // them.
    EXPECT_EQ(names, (QStringList {"SR", "RS", "R_TRIG", "F_TRIG", "CTU", "CTD", "CTUD", "TP", "TON", "TOF"}));
    EXPECT_TRUE(BlockLibraries::loadStandardLibraries("/nonexistent").isEmpty());

    PouInterfaceStore store;
    // Put in beforehand to show that fillCatalogue() empties the store before it fills it.
    store.addStandardFunctions({standard("Stale", {"ANY"})});
    const QList<IECStandardFuncPara> functions = BlockLibraries::loadStandardFunctions(dist);
    FuncBlockPara user = libraryBlock("UserBlock", true);
    BlockLibraries::fillCatalogue(&store, functions, libraries, {BlockLibrary("mine.poulib", {user})});
    EXPECT_FALSE(store.contains("Stale"));
    EXPECT_TRUE(store.blockDescription("UserBlock").isUserLibrary);
    const BlockDescription ton = store.blockDescription("TON");
    EXPECT_FALSE(ton.isUserLibrary);
    EXPECT_EQ(ton.kind, 2);
    EXPECT_EQ(ton.inputs, (QStringList {"IN", "PT"}));
    EXPECT_EQ(ton.outputs, (QStringList {"Q", "ET"}));
    EXPECT_EQ(ton.pinType("PT"), "TIME");
    EXPECT_EQ(store.blockDescription("CTUD").inputs, (QStringList {"CU", "CD", "R", "LD", "PV"}));
    EXPECT_EQ(store.blockDescription("R_TRIG").pins().size(), 3);
    // An empty standard-function table is the fault this case is here to catch.
    ASSERT_FALSE(functions.isEmpty());
    EXPECT_TRUE(store.contains("ADD"));
    // ADD can take more inputs; the catalogue lists it with the two it starts with.
    EXPECT_TRUE(store.blockDescription("ADD").extensible);
    EXPECT_EQ(store.blockDescription("ADD").inputs, (QStringList {"IN1", "IN2"}));
    EXPECT_TRUE(store.contains("INT_TO_REAL"));
    EXPECT_EQ(store.blockDescription("INT_TO_REAL").pinType("IN"), "INT");
}
