// The generator of one POU: its interface, then the body pass, then the text
// of declarations and body.
#pragma once

#include "BodyHost.h"
#include "Element.h"
#include "PouTextAssembly.h"
#include "ProgramChunk.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace plcgen {

// Generates the text of one POU for a parent generator and is at the same time the host that the
// body pass calls back. Through this interface the pass reaches the shared state, asks for the
// types of variables and blocks, requests other POUs and reports messages. The parent and both
// message lists are held by reference, so they must outlive this object, and messages land
// directly in the caller's lists.
class ProgramGenerator;

class PouProgramGenerator : public generator::BodyHost
{
public:
    PouProgramGenerator(ProgramGenerator &parent, const std::string &name, const std::string &type,
        std::vector<std::string> &errors, std::vector<std::string> &warnings);

    // The POU's chunks and the local ids of its statements.
    std::pair<ChunkList, std::vector<int64_t>> GenerateProgram(const xmlbinding::Element &pou);
    void ComputeInterface(const xmlbinding::Element &pou);

    void IndentRight();
    void IndentLeft();
    bool IsAlreadyDefined(const std::string &name) const;

    // BodyHost
    generator::PouBodyState &State() override { return m_state; }
    std::string Type() const override { return m_type; }
    std::optional<std::string> ReturnType() const override { return m_returnType; }
    std::optional<std::string> GetVariableType(const std::string &name) override;
    std::optional<plcconv::BlockInfos> GetBlockType(
        const std::string &typeName, const plcconv::BlockInputs &inputs = plcconv::BlockInputs::whatever()) override;
    void GeneratePouProgram(const std::string &name) override;
    void GeneratePouProgramInText(const std::string &text) override;
    std::vector<std::string> &Errors() override { return m_errors; }
    std::vector<std::string> &Warnings() override { return m_warnings; }
    void Log(const std::string &text) override;
    void Print(const std::string &line) override;

    ProgramGenerator &ParentGenerator;

private:
    std::string m_type;
    std::optional<std::string> m_returnType;
    std::optional<std::string> m_returnDeclared; // a string return type with its length
    generator::PouBodyState m_state;
    // Each map keeps pointers into the sections it was last asked about and is built again when
    // asked about another list, so local and global sections have one each instead of rebuilding
    // at every switch.
    SectionTypes m_localTypes, m_globalTypes;
    std::vector<std::string> &m_errors;
    std::vector<std::string> &m_warnings;
};

} // namespace plcgen
