#pragma once

// What the body pass (connection types, statements, block calls) needs of the
// POU generator that runs it. The POU generator owns the state and answers the
// project-level questions; the body pass only reads and extends the state.

#include "BlockInfos.h"
#include "BlockLookup.h"
#include "Expression.h"

#include <optional>
#include <string>
#include <vector>

namespace generator {

class BodyHost
{
public:
    virtual ~BodyHost() = default;

    // Name, TagName, CurrentIndent, Interface, Program, PouActSeq and the
    // in-out and connector marks of the POU being generated.
    virtual PouBodyState &State() = 0;

    // "FUNCTION", "FUNCTION_BLOCK" or "PROGRAM".
    virtual std::string Type() const = 0;
    // The return type name of a function, none for other POUs.
    virtual std::optional<std::string> ReturnType() const = 0;

    // The declared type of a variable path of the POU, or none.
    virtual std::optional<std::string> GetVariableType(const std::string &expression) = 0;
    // The controller's block lookup (whatever / "undefined" / input types).
    virtual std::optional<plcconv::BlockInfos> GetBlockType(
        const std::string &typeName, const plcconv::BlockInputs &inputs)
        = 0;

    // Generates first the project POU of that name, when it is still to be done.
    virtual void GeneratePouProgram(const std::string &name) = 0;
    // Generates first every project POU named as a word in the (upper-cased) text.
    virtual void GeneratePouProgramInText(const std::string &text) = 0;

    virtual std::vector<std::string> &Errors() = 0;
    virtual std::vector<std::string> &Warnings() = 0;

    // The progress log of the run ("SFC is not supported").
    virtual void Log(const std::string &text) = 0;
    // One line on standard output (the input types of diagram blocks).
    virtual void Print(const std::string &line) = 0;
};

} // namespace generator
