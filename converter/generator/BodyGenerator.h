#pragma once

// The body pass of one POU: types on the wires of FBD and LD diagrams, then the
// statements of the body (text bodies copied, diagrams element by element,
// block calls with EN/ENO and temporaries).

#include "BodyHost.h"
#include "SignalPathModel.h"

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace generator {

using xmlbinding::Element;

class BodyGenerator
{
public:
    explicit BodyGenerator(BodyHost &host);
    ~BodyGenerator();
    BodyGenerator(const BodyGenerator &) = delete;
    BodyGenerator &operator=(const BodyGenerator &) = delete;

    // Gives a type to the connection points of the POU's diagram body.
    void ComputeConnectionTypes(const Element &pou);
    // Appends the body's statements to the state's Program and PouActSeq.
    void ComputeProgram(const Element &pou);

    // The output point feeding an input point through its only wire.
    Element GetConnectedConnector(const Element &connector, const Element &body);
    // The output point one wire comes from.
    Element GetLinkedConnector(const Element &link, const Element &body);
    // Takes the first group holding the point out of the related groups, or
    // gives a list of the point alone.
    std::vector<Element> ExtractRelatedConnections(const Element &connection);

    void ComputeBlockInputTypes(const Element &instance, const plcconv::BlockInfos &blockInfos, const Element &body);
    // The ENO flag guarding a value read from a block whose EN is wired.
    std::optional<std::string> GetUsedEno(const Element &body, const std::vector<Element> &connections);

    // The call of a block (once per POU) and the expression of the output the
    // link names. Throws BlockValueError for its located failures.
    std::optional<ChunkList> GenerateBlock(const Element &block, const plcconv::BlockInfos &blockInfos,
        const Element &body, const Element &link = {}, bool order = false, bool toInout = false);

    std::optional<std::string> ConnectionType(const Element &point) const;
    // Appends a group of points that must end with one type.
    void AddRelatedConnections(std::vector<Element> group);
    // The groups of points still waiting for one common type, in list order.
    std::vector<std::vector<Element>> RelatedConnections() const;

private:
    struct BodyIndex;
    struct CallParts;
    struct Reads;
    struct PointReads;
    // The diagram elements the passes tell apart, by their local tag.
    enum class Tag { InVariable, OutVariable, InOutVariable, Block, Contact, Coil, LeftPowerRail, RightPowerRail,
        Continuation, Connector, Jump, Return, VendorElement, Other };
    struct Link;

    BodyIndex &indexFor(const Element &body);
    // What the passes read of an element, read while the index is made: the
    // nodes of a large body are then read from memory once, in document
    // order, not again by each pass. A read that fails is left to the pass
    // that needs it, which fails there as it would have.
    void readAhead(const Element &e, Tag tag);
    // A block's pins and a pin's formal name, read once per body: every pass
    // asks for them again. Elements outside the indexed body are read as they are.
    // The number of the kept reads of an element or pin of the indexed body,
    // or none; and all of them, if there is an index.
    uint32_t readsOf(const Element &e) const;
    std::vector<Reads> *keptReads() const;
    Tag tagOf(const Element &e) const;
    int64_t idOf(const Element &e) const;
    int64_t orderOf(const Element &e) const;
    std::string typeNameOf(const Element &block) const;
    // After the block's type name is written anew.
    void forgetTypeName(const Element &block);
    std::optional<std::string> instanceNameOf(const Element &block) const;
    const std::string &expressionText(const Element &variable) const;
    Element pointIn(const Element &e) const;
    Element pointOut(const Element &e) const;
    const Modifiers &modifiersRead(const Element &e) const;
    const std::vector<Element> &inputPins(const Element &block) const { return pinsOf(block, true); }
    const std::vector<Element> &outputPins(const Element &block) const { return pinsOf(block, false); }
    const std::vector<Element> &pinsOf(const Element &block, bool inputs) const;
    const std::string &formalOf(const Element &pin) const;
    // The links of a connection point, read once per body for a point of the
    // indexed body; the list stays valid as long as the index.
    const std::vector<Link> &linksOf(const Element &point);
    // The kept reading of a connection element, or none.
    const Link *keptLink(const Element &link) const;
    static Link readLink(const Element &link);
    Element linkedConnector(const Link &link, const Element &body);
    ExpressionGenerator &expressionFor(const Element &body);
    Element elementOf(const Element &body, const xmlbinding::Value &localId);

    // The type given to a point, or none.
    const std::string *typeOf(const Element &point) const;
    void setType(const Element &point, const std::string &type);
    // Moves the types of the index's points to m_connectionTypes, before the
    // index is left.
    void keepTypesOutsideIndex();
    void typeThroughGroup(const Element &point, const std::string &type);
    bool hasType(const Element &point) const;
    std::optional<std::string> variableType(const std::string &expression);
    void typeVariable(const Element &body, const Element &element, Tag tag);
    void typeBoolInput(const Element &point, const Element &body);
    void typeContinuation(const Element &element, const Element &body);
    // The last typed point gives its type to the untyped ones, or these stay one
    // open group; onlyConcrete passes over empty and generic types.
    void typeOrGroup(std::string type, const std::vector<Element> &points, bool onlyConcrete);
    std::string where(int64_t localId, const std::string &name) const;
    // The host's description of a block type, asked once per POU: the host
    // gives the same answer to the same question. None when it has none.
    std::shared_ptr<const plcconv::BlockInfos> blockType(const std::string &name, const plcconv::BlockInputs &inputs);

    void generateGraphicalBody(const Element &body);
    // A connection must name the one element of the body that holds its local id: one
    // that names none, or an id two elements hold, would take its value from nowhere.
    void refuseUnheldLinks(const Element &body);
    void generateVariable(const Element &element, const Element &body, bool isInOut);
    bool generateBlockStatement(const Element &block, const Element &body);
    void generateConnector(const Element &element, const Element &body);
    void generateCoil(const Element &element, const Element &body);

    std::optional<ChunkList> expressionOf(
        const Element &body, const Element &point, bool order = false, bool toInout = false);
    const Modifiers &pinModifiers(const CallParts &call, const Element &pin, const std::string &side) const;
    bool functionCall(CallParts &call);
    void functionBlockCall(CallParts &call);
    // the special-function settings of a block as arguments of its unconnected inputs
    void appendParameters(
        const CallParts &call, const std::set<std::string> &connected, int64_t offset, std::vector<ChunkList> &vars);
    std::optional<ChunkList> outputReference(CallParts &call);
    // GenerateBlock; without `valueUsed` only the call's effects count, and
    // an output's value that adds nothing to the program is not built.
    std::optional<ChunkList> generateBlock(const Element &block, const plcconv::BlockInfos &blockInfos,
        const Element &body, const Element &link, bool order, bool toInout, bool valueUsed);
    void checkInstanceName(const CallParts &call) const;
    void declareTemporary(const std::string &type, const std::string &name);

    BodyHost &m_host;
    PouBodyState &m_state;
    // The types of points outside the index (those of the index are kept
    // there), and every type name given.
    std::unordered_map<const xmlNode *, std::string> m_connectionTypes;
    std::unordered_set<std::string> m_typeNames;
    const std::string *m_lastType = nullptr;
    // Groups keyed by a rising number, so that map order is list order, and
    // for every point the groups that hold it.
    std::map<uint64_t, std::vector<Element>> m_related;
    std::unordered_map<const xmlNode *, std::set<uint64_t>> m_groupsOf;
    uint64_t m_nextGroup = 0;
    std::unordered_map<std::string, std::shared_ptr<const plcconv::BlockInfos>> m_blockTypes;
    std::set<const xmlNode *> m_computedBlocks;
    std::set<const xmlNode *> m_inOutsRead; // in-out pins whose value is being read
    std::unique_ptr<BodyIndex> m_index;
    std::deque<std::vector<Link>> m_readLinks; // links of points outside the index
    mutable std::deque<std::vector<Element>> m_readPins; // pins of blocks outside the index
    mutable std::deque<std::string> m_readFormals; // formal names and expressions read outside the index
    mutable std::deque<Modifiers> m_readModifiers; // modifiers read outside the index
    std::unique_ptr<ModelDiagram> m_diagram;
    std::unique_ptr<ExpressionGenerator> m_expression;
};

} // namespace generator
