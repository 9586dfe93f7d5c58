// The project walk: data types, POUs (each after the POUs it uses) and
// configurations of a loaded project, as one list of program chunks and the
// element-order table.
#pragma once

#include "ActSeq.h"
#include "ConfigurationText.h"
#include "DataTypeDeclModel.h"
#include "PLCControler.h"
#include "PouTextAssembly.h"
#include "ProgramChunk.h"

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace plcgen {

using LineSink = std::function<void(const std::string &)>;

// Names in insertion order with a flag each: false = still to be generated.
class ComputedNames
{
public:
    // Enters a name once (false); later entries of the same name are ignored.
    void enter(const std::string &name);
    bool pending(const std::string &name) const;
    void markStarted(const std::string &name);
    const std::vector<std::string> &names() const { return m_order; }
    size_t position(const std::string &name) const;
    bool empty() const { return m_order.empty(); }

private:
    std::vector<std::string> m_order;
    std::unordered_map<std::string, std::pair<bool, size_t>> m_flags;
};

// One variable list of the model as declaration sections: the variables
// without address, then those with one. onDerived is told every derived
// type name. Returns false when a variable has no type (the sections of the
// list are then dropped; `badVariable` names it).
bool ReadVariableList(const xmlbinding::Element &list, const std::string &keyword, std::vector<InterfaceSection> &out,
    const std::function<void(const std::string &)> &onDerived, std::string *badVariable = nullptr,
    const generator::InitialValues *values = nullptr);

// The declared text of a string type: "STRING", or with the project's length
// "STRING[20]" / "WSTRING[cLen]". A length that is no constant bound is
// refused, naming `what`.
std::string StringTypeText(const xmlbinding::Element &content, const std::string &what);

class ProgramGenerator
{
public:
    // print: the standard-output line sink (the element-order table and the
    // body pass's diagnostic lines).
    ProgramGenerator(plcconv::PLCControler &controler, const xmlbinding::Element &project,
        std::vector<std::string> &errors, std::vector<std::string> &warnings, LineSink print = {});

    std::string ComputeValue(const std::string &value, const std::string &type) const;
    const generator::InitialValues &Values() const;
    // ComputeValue as the renderer the text layout takes.
    ValueRenderer Renderer() const;
    void CollectGlobalVar();
    void GenerateDataType(const std::string &name);
    void GeneratePouProgram(const std::string &pouName);
    void GeneratePouProgramInText(const std::string &text);
    ChunkList GenerateConfiguration(const xmlbinding::Element &configuration);
    ChunkList GenerateResource(const xmlbinding::Element &resource, const std::string &configName);
    void GenerateProgram(const LineSink &log);
    std::pair<ChunkList &, plcconv::ActSeq &> GetGeneratedProgram() { return {Program, ActSeq}; }
    // For a caller that needs only the text: the texts of the chunks are
    // moved into `text` as each POU and the TYPE block are done, and the
    // chunks dropped, so a large project is not held as chunks. What is left
    // in Program at the end follows that text.
    void KeepTextOnly(std::string *text) { m_text = text; }
    bool KeepsTextOnly() const { return m_text != nullptr; }

    void FlushText();
    void Log(const std::string &text) const;
    void Print(const std::string &line) const;

    plcconv::PLCControler &Controler;
    xmlbinding::Element Project;
    ChunkList Program;
    ComputedNames DatatypeComputed;
    ComputedNames PouComputed;
    std::vector<InterfaceSection> globalvars;
    plcconv::ActSeq ActSeq;
    std::vector<std::string> &Errors;
    std::vector<std::string> &Warnings;

private:
    // name: the variable's name, or for a configuration variable its instance path.
    GlobalVariable ReadGlobalVariable(
        const xmlbinding::Element &variable, const std::string &where, const char *name = "getname");
    std::vector<GlobalVarList> ReadGlobalLists(const xmlbinding::Value &lists, const std::string &where);
    ResourceRecord ReadResource(const xmlbinding::Element &resource, const std::string &configName);

    LineSink m_print;
    LineSink m_log;
    std::string *m_text = nullptr;
    std::unique_ptr<generator::ModelDataTypes> m_dataTypes;
    std::unique_ptr<generator::DataTypeDeclGenerator> m_dataTypeDecl;
    // Upper-cased POU name to the POU names it stands for, and the lengths
    // the names have.
    std::unordered_map<std::string, std::vector<std::string>> m_pouWords;
    std::vector<size_t> m_pouWordLengths;
};

} // namespace plcgen
