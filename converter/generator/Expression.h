#pragma once

// Values arriving at input points of FBD and LD bodies: the walk back along the
// wires, the rendering as boolean text, and the contact, coil and pin modifiers.

#include "ExpressionTypes.h"
#include "SignalPath.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

namespace generator {

enum class ElementKind {
    None, // no element with that local id
    LeftPowerRail,
    InVariable,
    InOutVariable,
    Block,
    Continuation,
    Contact,
    Coil,
    Connector,
    Other
};

struct Connection
{
    int64_t refLocalId = 0;
    std::optional<std::string> formalParameter;
    const void *handle = nullptr; // the model's connection element, for the host
};

struct Modifiers
{
    bool negated = false;
    std::string storage;
    std::string edge;
};

// No modifier that changes a value or adds statements.
inline bool Unmodified(const Modifiers &m)
{
    return !m.negated && m.storage != "set" && m.storage != "reset" && m.edge != "rising" && m.edge != "falling";
}

using BlockDescription = std::shared_ptr<const void>;

// What the walk needs of the body being translated and of the POU compiler
// around it (block lookup and block calls stay with the compiler).
class DiagramHost
{
public:
    virtual ~DiagramHost() = default;
    virtual ElementKind KindOf(int64_t localId) const = 0;
    virtual std::string ExpressionOf(int64_t localId) const = 0; // inVariable, inOutVariable
    virtual std::string ContactVariable(int64_t localId) const = 0; // contact
    virtual Modifiers ModifiersOf(int64_t localId) const = 0; // contact, coil
    virtual std::vector<Connection> InputConnections(
        int64_t localId) const = 0; // contact, coil, inOutVariable, connector
    virtual std::string ConnectorName(int64_t localId) const = 0; // continuation, connector
    virtual std::vector<int64_t> ElementsInOrder() const = 0;
    // The connectors of that name, in document order.
    virtual std::vector<int64_t> ConnectorsNamed(const std::string &name) const
    {
        std::vector<int64_t> out;
        for (int64_t id : ElementsInOrder())
            if (KindOf(id) == ElementKind::Connector && ConnectorName(id) == name)
                out.push_back(id);
        return out;
    }
    virtual std::string BlockTypeName(int64_t localId) const = 0;
    virtual std::vector<std::string> BlockInputTypes(int64_t localId) const = 0; // without EN, "ANY" if untyped
    virtual void GeneratePouProgram(const std::string &typeName) = 0;
    virtual BlockDescription GetBlockType(const std::string &typeName, const std::vector<std::string> *inputTypes) = 0;
    // May throw BlockValueError.
    virtual std::optional<ChunkList> GenerateBlock(
        int64_t localId, const BlockDescription &description, const Connection &link, bool order, bool toInout)
        = 0;
    virtual std::optional<std::string> GetUsedEno(const std::vector<Connection> &connections) const = 0;
};

// The POU compiler's fields that the walk and the modifiers read and extend.
struct PouBodyState
{
    std::string Name;
    std::string TagName;
    // Off when the caller keeps the text only: the body's chunks then get no tags.
    bool Tagged = true;
    ChunkList Program;
    std::string CurrentIndent = "  ";
    std::vector<InterfaceSection> Interface;
    std::vector<int64_t> PouActSeq;
    std::set<int64_t> ComputedInOutVariables;
    std::map<std::string, ChunkList> ComputedConnectors;

    // The tag (TagName, members...) of a body chunk, built only when chunks are tagged.
    template<typename... Members> TagPath ChunkTag(const Members &...members) const
    {
        return Tagged ? MakeTag(TagName, members...) : TagPath();
    }
    // `path` followed by `member`, when chunks are tagged.
    template<typename Member> TagPath Extended(const TagPath &path, const Member &member) const
    {
        return Tagged ? path.extended(TagMember(member)) : TagPath();
    }
};

class ExpressionGenerator
{
public:
    ExpressionGenerator(PouBodyState &state, DiagramHost &host);

    std::optional<ChunkList> ComputeExpression(
        const std::vector<Connection> &connections, bool order = false, bool toInout = false);
    ChunkList ComputePaths(const PathTerm &paths, bool first = false) const;
    ChunkList ExtractModifier(const Modifiers &variable, const ChunkList &expression, const TagPath &varInfo);
    // The same, taking the expression over when no modifier applies.
    ChunkList ExtractModifier(const Modifiers &variable, ChunkList &&expression, const TagPath &varInfo);
    ChunkList AddTrigger(const std::string &edge, const ChunkList &expression, const TagPath &varInfo);
    ChunkList AddTrigger(const std::string &edge, ChunkList &&expression, const TagPath &varInfo);

    PathList GeneratePaths(const std::vector<Connection> &connections, bool order = false, bool toInout = false);

    bool IsAlreadyDefined(const std::string &name) const;
    void IndentRight();
    void IndentLeft();

    // A statement's target: one expression, not blank; else a located error.
    std::string CheckedTarget(int64_t localId, const std::string &text) const;
    // "target := value;" with the element's marker, inside an IF on the ENO
    // flag that guards the value unless the value is that flag itself.
    void AssignVariable(
        int64_t localId, const std::string &target, ChunkList value, const std::optional<std::string> &eno);

private:
    ChunkList computePaths(PathTerm &&paths, bool first) const;
    void generateInOutStatement(int64_t localId);
    std::optional<PathTerm> blockTerm(int64_t localId, const Connection &link, bool order, bool toInout);
    std::optional<PathTerm> continuationTerm(int64_t localId, bool order);
    PathTerm contactTerm(int64_t localId, bool order);
    std::string checkedExpression(int64_t localId, const std::string &text) const;

    PouBodyState &m_state;
    DiagramHost &m_host;
    std::set<std::string> m_connectorsInProgress;
    // Contacts and coils on the walk now, to stop at a loop.
    struct WalkGuard
    {
        WalkGuard(ExpressionGenerator &walk, int64_t localId);
        ~WalkGuard();
        ExpressionGenerator &m_walk;
        int64_t m_id;
    };
    std::set<int64_t> m_walking;
    // Declared names, indexed as the interface grows (it is only appended to).
    mutable std::unordered_set<std::string> m_declared;
    mutable std::vector<size_t> m_indexedPerSection;
    // The last number given to each trigger type; lower ones stay taken.
    std::map<std::string, int> m_lastTrigger;
};

} // namespace generator
