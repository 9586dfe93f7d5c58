/*
 * Runs a BodyGenerator over one POU without a project file on disk. The builder functions return
 * XML fragments as strings: element fragments are joined and wrapped by Fbd or Ld, that text
 * becomes the body of a Pou, and Project puts the POUs into a complete document. FakeBodyHost
 * parses the document, picks one POU by name and answers the generator's questions from its
 * interface, from maps a test may fill and from the shared Library. Requests for other POUs,
 * messages and log lines are only recorded in public vectors, which a test reads after Generate.
 */
#pragma once

// The POU generator as the body pass sees it, over one POU of a project built
// from XML text, and small builders for the diagram elements of that text.

#include "BodyGenerator.h"
#include "StdLibrary.h"
#include "TypeTables.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace bodytest {

using namespace generator;

inline plcconv::BlockInfos Described(const std::string &kind, const std::string &name,
    std::vector<plcconv::BlockParameter> inputs, std::vector<plcconv::BlockParameter> outputs)
{
    plcconv::BlockInfos b;
    b.name = name;
    b.type = kind;
    b.inputs = std::move(inputs);
    b.outputs = std::move(outputs);
    return b;
}

inline plcconv::BlockInfos Fn(
    const std::string &name, std::vector<plcconv::BlockParameter> inputs, std::vector<plcconv::BlockParameter> outputs)
{
    return Described("function", name, std::move(inputs), std::move(outputs));
}

inline plcconv::BlockInfos Fb(
    const std::string &name, std::vector<plcconv::BlockParameter> inputs, std::vector<plcconv::BlockParameter> outputs)
{
    return Described("functionBlock", name, std::move(inputs), std::move(outputs));
}

// The function table of the data folder and a few function blocks.
inline const plcconv::StdLibrary &Library()
{
    // Built on the first call and then shared by every test in the process, so the function table
    // is read once. The callback ignores its argument and hands back the same three function
    // blocks; a test that needs another block adds it to pouBlocks or overloads of its host.
    static const std::unique_ptr<plcconv::StdLibrary> library = plcconv::BuildStdLibrary(
        std::string(NOXA_SOURCE_DIR) + "/platform/data/xml2bin/pouconv/plcopen", [](const std::string &) {
            return std::vector<plcconv::BlockInfos> {
                Fb("TON", {{"IN", "BOOL"}, {"PT", "TIME"}}, {{"Q", "BOOL"}, {"ET", "TIME"}}),
                Fb("CTU", {{"CU", "BOOL", "rising"}, {"R", "BOOL"}, {"PV", "INT"}}, {{"Q", "BOOL"}, {"CV", "INT"}}),
                Fb("R_TRIG", {{"CLK", "BOOL"}}, {{"Q", "BOOL"}}),
            };
        });
    return *library;
}

inline std::string Project(const std::string &pous)
{
    // The POU text goes in as it stands, between two raw string halves, so it must already be
    // well-formed XML.
    return R"(<?xml version="1.0" encoding="utf-8"?>
<project xmlns="http://www.plcopen.org/xml/tc6_0201" xmlns:xhtml="http://www.w3.org/1999/xhtml">
  <fileHeader companyName="noxa" productName="test" productVersion="1" creationDateTime="2026-01-01T00:00:00"/>
  <contentHeader name="body"><coordinateInfo><fbd><scaling x="1" y="1"/></fbd><ld><scaling x="1" y="1"/></ld><sfc><scaling x="1" y="1"/></sfc></coordinateInfo></contentHeader>
  <types><dataTypes/><pous>)"
        + pous + R"(</pous></types>
  <instances><configurations/></instances>
</project>)";
}

// Variables "name:TYPE" of one local list.
inline std::string Pou(const std::string &name, const std::string &pouType, const std::vector<std::string> &vars,
    const std::string &body, const std::string &returnType = {})
{
    std::string out = "<pou name=\"" + name + "\" pouType=\"" + pouType + "\"><interface>";
    // The return type is written as an element of its own name, so it has to be an elementary
    // type: "INT" gives <INT/>.
    if (!returnType.empty())
        out += "<returnType><" + returnType + "/></returnType>";
    out += "<localVars>";
    for (const auto &v : vars) {
        // Each entry needs its colon; the first one separates the name from the type.
        const auto colon = v.find(':');
        const std::string type = v.substr(colon + 1);
        // A type without any lower-case letter counts as elementary. "x:INT" becomes <INT/>, while
        // "c:Level" becomes <derived name="Level"/>, so a user type must have a lower-case letter
        // in its name to be written as derived.
        const bool elementary = type.find_first_of("abcdefghijklmnopqrstuvwxyz") == std::string::npos;
        out += "<variable name=\"" + v.substr(0, colon) + "\"><type>"
            + (elementary ? "<" + type + "/>" : "<derived name=\"" + type + "\"/>") + "</type></variable>";
    }
    return out + "</localVars></interface><body>" + body + "</body></pou>";
}

// A wire into an input point: from the element, optionally naming its output pin.
struct Wire
{
    int from = 0;
    std::string formal;
    // Keeps a wire that names no pin apart from one that names a pin with an empty name: W(3)
    // writes no formalParameter at all, W(3, "") writes formalParameter="".
    bool hasFormal = false;
};
inline Wire W(int from) { return {from, {}, false}; }
inline Wire W(int from, const std::string &formal) { return {from, formal, true}; }

// An empty list still gives the connection point, with no connection inside, which is how a test
// describes an unwired input. Several wires give several connections on the same point.
inline std::string PointIn(const std::vector<Wire> &wires)
{
    std::string out = "<connectionPointIn>";
    for (const auto &w : wires)
        out += "<connection refLocalId=\"" + std::to_string(w.from) + "\""
            + (w.hasFormal ? " formalParameter=\"" + w.formal + "\"" : "") + "/>";
    return out + "</connectionPointIn>";
}

inline std::string At(int x, int y)
{
    return "<position x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\"/>";
}

// The expression is not escaped, so a test that needs a less-than sign has to pass the XML entity
// for it. The same holds for the other builders that take an expression or a variable.
inline std::string InVar(int id, const std::string &expression, int y = 0)
{
    return "<inVariable localId=\"" + std::to_string(id) + "\">" + At(0, y) + "<connectionPointOut/><expression>"
        + expression + "</expression></inVariable>";
}

inline std::string OutVar(
    int id, const std::string &expression, std::vector<Wire> wires, int x = 200, int y = 0, int order = 0)
{
    // Order 0 stands for no order: the executionOrderId attribute is then left out rather than
    // written as 0.
    return "<outVariable localId=\"" + std::to_string(id) + "\""
        + (order ? " executionOrderId=\"" + std::to_string(order) + "\"" : "") + ">" + At(x, y) + PointIn(wires)
        + "<expression>" + expression + "</expression></outVariable>";
}

inline std::string InOutVar(int id, const std::string &expression, std::vector<Wire> wires, int y = 0)
{
    return "<inOutVariable localId=\"" + std::to_string(id) + "\">" + At(150, y) + PointIn(wires)
        + "<connectionPointOut/><expression>" + expression + "</expression></inOutVariable>";
}

// An input pin: formal parameter, its wires and extra attributes (negated="true" ...).
struct Pin
{
    // The constructor lets a test write a pin as a braced list and leave the attributes out.
    Pin(std::string f, std::vector<Wire> w, std::string a = {})
        : formal(std::move(f)), wires(std::move(w)), attributes(std::move(a))
    {
    }
    std::string formal;
    std::vector<Wire> wires;
    std::string attributes;
};

inline std::string Block(int id, const std::string &type, const std::vector<Pin> &inputs,
    const std::vector<std::string> &outputs, const std::string &instance = {}, int y = 0, int order = 0,
    const std::string &outputAttributes = {})
{
    // Without an instance name the attribute is missing altogether, the form for a function; a
    // function block call passes its instance.
    std::string out = "<block localId=\"" + std::to_string(id) + "\" typeName=\"" + type + "\""
        + (instance.empty() ? "" : " instanceName=\"" + instance + "\"")
        + (order ? " executionOrderId=\"" + std::to_string(order) + "\"" : "") + ">" + At(100, y) + "<inputVariables>";
    for (const auto &p : inputs)
        out += "<variable formalParameter=\"" + p.formal + "\" " + p.attributes + ">" + PointIn(p.wires)
            + "</variable>";
    out += "</inputVariables><inOutVariables/><outputVariables>";
    // The same outputAttributes text goes on each output, so an attribute such as negated="true"
    // cannot be given to one output of several.
    for (const auto &o : outputs)
        out += "<variable formalParameter=\"" + o + "\" " + outputAttributes + "><connectionPointOut/></variable>";
    return out + "</outputVariables></block>";
}

inline std::string Rail(int id)
{
    return "<leftPowerRail localId=\"" + std::to_string(id) + "\">" + At(0, 0)
        + "<connectionPointOut formalParameter=\"\"/></leftPowerRail>";
}

inline std::string Contact(
    int id, const std::string &variable, std::vector<Wire> wires, const std::string &attributes = {})
{
    // The x position grows with the id, so contacts numbered from left to right also lie that way:
    // id 3 is at x 60. Coils sit at x 300, which ids below 15 keep to their left.
    return "<contact localId=\"" + std::to_string(id) + "\" " + attributes + ">" + At(20 * id, 0) + PointIn(wires)
        + "<connectionPointOut/><variable>" + variable + "</variable></contact>";
}

inline std::string Coil(
    int id, const std::string &variable, std::vector<Wire> wires, int y = 0, const std::string &attributes = {})
{
    return "<coil localId=\"" + std::to_string(id) + "\" " + attributes + ">" + At(300, y) + PointIn(wires)
        + "<connectionPointOut/><variable>" + variable + "</variable></coil>";
}

// A connector has no output point. Its name, not a local id, ties it to the continuations that
// carry its value on.
inline std::string Connector(int id, const std::string &name, std::vector<Wire> wires)
{
    return "<connector localId=\"" + std::to_string(id) + "\" name=\"" + name + "\">" + At(50, 0) + PointIn(wires)
        + "</connector>";
}

inline std::string Continuation(int id, const std::string &name, int y = 0)
{
    return "<continuation localId=\"" + std::to_string(id) + "\" name=\"" + name + "\">" + At(0, y)
        + "<connectionPointOut/></continuation>";
}

inline std::string Fbd(const std::string &elements) { return "<FBD>" + elements + "</FBD>"; }
inline std::string Ld(const std::string &elements) { return "<LD>" + elements + "</LD>"; }

class FakeBodyHost : public BodyHost
{
public:
    // Loads the project and takes the POU of that name; keywords from its type.
    FakeBodyHost(const std::string &projectXml, const std::string &pouName = "main")
    {
        // The model is set up once per process, by the first host, and before any project is
        // loaded.
        static bool ready = false;
        if (!ready) {
            plcopen::SetUpModel(std::string(NOXA_SOURCE_DIR) + "/platform/data/xml2bin/pouconv/plcopen");
            ready = true;
        }
        auto loaded = plcopen::LoadProjectXML(projectXml);
        // These are non-fatal checks because a fatal gtest assertion cannot be used in a
        // constructor. After a failure the constructor therefore goes on with what it has.
        EXPECT_FALSE(loaded.second) << loaded.second->message;
        project = loaded.first;
        pou = project.call("getpou", {xmlbinding::Value(pouName)}).toElement();
        EXPECT_TRUE(pou);
        state.Name = pouName;
        state.TagName = "P::" + pouName;
        const std::string pouType = plcopen::textOr(pou.call("getpouType"));
        // Any type other than the two function kinds, an empty one included, is taken as a
        // program.
        type = pouType == "function" ? "FUNCTION" : pouType == "functionBlock" ? "FUNCTION_BLOCK" : "PROGRAM";
        // The return type as the POU generator reads it from the interface.
        const auto result = plcopen::childOf(plcopen::childOf(pou, "interface"), "returnType");
        const xmlbinding::Value resultType = result ? result.call("getcontent") : xmlbinding::Value();
        // The tag name of the content element is the type, in upper case: <string/> gives
        // "STRING". Without a returnType element the field stays empty.
        if (resultType.isElement())
            returnType = plcconv::AsciiUpper(resultType.toElement().getLocalTag());
        // Goes through all variable lists of the interface, whatever their kind. If a name occurs
        // twice, the later type replaces the earlier one.
        for (const auto &list : plcopen::elementsOf(plcopen::childOf(pou, "interface").call("getcontent")))
            for (const auto &v : plcopen::elementsOf(list.call("getvariable")))
                variables[plcopen::textOr(v.call("getname"))] = plcopen::textOr(v.call("gettypeAsText"));
    }

    // Connection types, then statements; the body text.
    std::string Generate()
    {
        // The BodyGenerator lives only for this call, but it writes into the state of the host, so
        // a test can still look at the state afterwards.
        BodyGenerator body(*this);
        body.ComputeConnectionTypes(pou);
        body.ComputeProgram(pou);
        return ChunkText(state.Program);
    }

    // The text of the generator error that ends the body; empty when none does.
    std::string GenerateError()
    {
        try {
            Generate();
        } catch (const PLCGenException &e) {
            return e.what();
        }
        return {};
    }

    PouBodyState &State() override { return state; }
    std::string Type() const override { return type; }
    std::optional<std::string> ReturnType() const override { return returnType; }
    std::optional<std::string> GetVariableType(const std::string &expression) override
    {
        // The whole expression is looked up as a name, with its case. Something like "a + b" or a
        // field access is unknown unless a test put that very text into variables.
        auto it = variables.find(expression);
        if (it == variables.end())
            return std::nullopt;
        return it->second;
    }
    std::optional<plcconv::BlockInfos> GetBlockType(
        const std::string &typeName, const plcconv::BlockInputs &inputs) override
    {
        // An entry in overloads hides the library and pouBlocks for that name, even when none of
        // its candidates accepts the inputs.
        auto overloaded = overloads.find(typeName);
        if (overloaded != overloads.end()) {
            const auto &all = overloaded->second;
            // Without input types a choice is possible only if there is a single candidate; with
            // two or more the answer is empty.
            if (inputs.kind == plcconv::BlockInputs::Undefined)
                return all.size() == 1 ? std::optional<plcconv::BlockInfos>(all.front()) : std::nullopt;
            for (const auto &b : all) {
                // With types given, their count must match and each must be equal or "ANY". For a
                // candidate with two INT inputs, {"ANY", "INT"} is accepted and {"INT"} is not.
                // For any other kind of input the first candidate is taken.
                bool accepts = inputs.kind != plcconv::BlockInputs::Types || inputs.types.size() == b.inputs.size();
                for (size_t i = 0; accepts && inputs.kind == plcconv::BlockInputs::Types && i < b.inputs.size(); ++i)
                    accepts = inputs.types[i] == "ANY" || inputs.types[i] == b.inputs[i].type;
                if (accepts)
                    return b;
            }
            return std::nullopt;
        }
        const auto isOfType = [](const std::string &t, const std::string &reference) {
            try {
                return plcconv::IsOfType(t, reference);
            } catch (...) {
                return false;
            }
        };
        return plcconv::GetBlockType(Library().StdBlckDct, typeName, inputs, isOfType, [this](const std::string &name) {
            auto it = pouBlocks.find(name);
            return it == pouBlocks.end() ? std::nullopt : std::optional<plcconv::BlockInfos>(it->second);
        });
    }
    void GeneratePouProgram(const std::string &name) override { generatedPous.push_back(name); }
    void GeneratePouProgramInText(const std::string &text) override { textsSearched.push_back(text); }
    std::vector<std::string> &Errors() override { return errors; }
    std::vector<std::string> &Warnings() override { return warnings; }
    void Log(const std::string &text) override { logged.push_back(text); }
    void Print(const std::string &line) override { printed.push_back(line); }

    xmlbinding::Element project;
    xmlbinding::Element pou;
    PouBodyState state;
    std::string type;
    std::optional<std::string> returnType;
    std::map<std::string, std::string> variables;
    // Blocks for user POUs, by name. Empty until a test fills it, since the constructor does not
    // derive blocks from the other POUs of the project.
    std::map<std::string, plcconv::BlockInfos> pouBlocks;
    // Overloaded functions: undefined without input types, the first that
    // accepts the types otherwise.
    std::map<std::string, std::vector<plcconv::BlockInfos>> overloads;
    std::vector<std::string> errors, warnings, logged, printed, generatedPous, textsSearched;
};

} // namespace bodytest
