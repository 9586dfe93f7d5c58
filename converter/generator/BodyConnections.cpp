/*
 * Follows wires back from an input point to the output that feeds it, and keeps the groups of
 * points that wait for a common type. The lookups end in linkedConnector, which picks the source
 * by element kind, formal name or wire position. Groups live in two tables that must agree:
 * m_related maps a key to its points, and m_groupsOf maps a point's node to its keys.
 */
#include "BodyParts.h"

namespace generator {

namespace {

// On false, x and y may be unset, so the result must be tested before they are read.
bool positionOf(const Element &positioned, double &x, double &y)
{
    if (!positioned)
        return false;
    const xmlbinding::Value vx = plcopen::reads::x.call(positioned), vy = plcopen::reads::y.call(positioned);
    if ((!vx.isInt() && !vx.isFloat()) || (!vy.isInt() && !vy.isFloat()))
        return false;
    x = vx.toFloat();
    y = vy.toFloat();
    return true;
}

// The pin whose absolute position is the last point of the wire.
Element byPosition(const Element &link, const Element &owner, const std::vector<Element> &pins)
{
    const auto points = plcopen::childrenOf(link, plcopen::reads::position);
    double px, py, ex, ey;
    if (points.empty() || !positionOf(points.back(), px, py)
        || !positionOf(plcopen::childOf(owner, plcopen::reads::position), ex, ey))
        return {};
    // An owner at (100, 50) with a pin at (40, 20) matches a wire ending at (140, 70). The
    // comparison is exact and the first match wins.
    for (const Element &pin : pins) {
        double rx, ry;
        if (positionOf(plcopen::childOf(pin, "relPosition"), rx, ry) && px == ex + rx && py == ey + ry)
            return pin;
    }
    return {};
}

} // namespace

Element BodyGenerator::GetConnectedConnector(const Element &connector, const Element &body)
{
    // Each pass asks again for the same points; the body does not change.
    const uint32_t number
        = m_index && m_index->body == body ? m_index->number(connector, BodyIndex::PointKind) : NodeNumbers::None;
    if (number != NodeNumbers::None && m_index->points[number].hasConnected)
        return m_index->points[number].connected;
    const std::vector<Link> &links = linksOf(connector);
    // No link, or more than one, means there is no single source, and the result is empty.
    Element found = links.size() == 1 ? linkedConnector(links.front(), body) : Element();
    if (number != NodeNumbers::None) {
        PointReads &point = m_index->points[number];
        // The separate flag lets an empty result be remembered too.
        point.hasConnected = true;
        point.connected = found;
    }
    return found;
}

Element BodyGenerator::GetLinkedConnector(const Element &link, const Element &body)
{
    if (const Link *kept = keptLink(link))
        return linkedConnector(*kept, body);
    return linkedConnector(readLink(link), body);
}

Element BodyGenerator::linkedConnector(const Link &link, const Element &body)
{
    const std::optional<std::string> &formal = link.formal;
    const Element e = link.hasRef ? elementOf(body, xmlbinding::Value(link.refLocalId)) : Element();
    if (!e)
        return {};
    const Tag tag = tagOf(e);
    if (tag == Tag::InVariable || tag == Tag::InOutVariable || tag == Tag::Continuation || tag == Tag::Contact
        || tag == Tag::Coil)
        return pointOut(e);
    // A sole output is taken whatever name the link gives. Among several, a given name decides
    // alone, with no fallback to position if it is unknown; position counts just for links without
    // a name.
    if (tag == Tag::Block) {
        const auto &outputs = outputPins(e);
        if (outputs.size() == 1)
            return pointOut(outputs.front());
        if (formal && !formal->empty()) {
            for (const Element &pin : outputs)
                if (formalOf(pin) == *formal)
                    return pointOut(pin);
            return {};
        }
        std::vector<Element> points;
        for (const Element &pin : outputs)
            points.push_back(pointOut(pin));
        return byPosition(link.element, e, points);
    }
    if (tag == Tag::LeftPowerRail) {
        const auto points = plcopen::childrenOf(e, plcopen::reads::connectionPointOut);
        if (points.size() == 1)
            return points.front();
        return byPosition(link.element, e, points);
    }
    return {};
}

// Removes one group holding the point from both tables and hands it over; the caller must type the
// points or group them again. An ungrouped point comes back alone.
std::vector<Element> BodyGenerator::ExtractRelatedConnections(const Element &connection)
{
    auto member = m_groupsOf.find(connection.node());
    if (member == m_groupsOf.end() || member->second.empty())
        return {connection};
    auto group = m_related.find(*member->second.begin());
    std::vector<Element> taken = std::move(group->second);
    // The keys go before the group does, since a key left behind would lead a later call to a
    // missing entry.
    for (const Element &p : taken)
        m_groupsOf[p.node()].erase(group->first);
    m_related.erase(group);
    return taken;
}

void BodyGenerator::AddRelatedConnections(std::vector<Element> group)
{
    const uint64_t key = m_nextGroup++;
    // The keys are recorded first because the next step moves the points away.
    for (const Element &p : group)
        m_groupsOf[p.node()].insert(key);
    m_related.emplace(key, std::move(group));
}

std::vector<std::vector<Element>> BodyGenerator::RelatedConnections() const
{
    std::vector<std::vector<Element>> out;
    for (const auto &g : m_related)
        out.push_back(g.second);
    return out;
}

} // namespace generator
