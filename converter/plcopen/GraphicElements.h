// Operations every graphical element of an FBD, LD or SFC body shares:
// position, bounding box, move, connection filtering and id renumbering.
#pragma once

#include "ModelSupport.h"
#include "Rect.h"

#include <string>

namespace plcopen {

// getBoundingBox hands its box out as a value object.
class RectObject : public xmlbinding::ValueObject
{
public:
    explicit RectObject(const rect &r) : box(r) { }
    rect box;
};
Value RectValue(const rect &r);
// The box a value holds; fails with a value error on anything else.
rect RectOf(const Value &v);

// Connection collections are lists of (element id, referenced id) pairs; a
// pair is found in either order. Translations map old ids to new ones, as a
// list of (old, new) pairs or a record keyed by the old id's decimal text.
bool ConnectionListed(const Value &connections, const Value &first, const Value &second);
Value TranslatedId(const Value &translation, const Value &old);

rect _getBoundingBox(const Element &element);
rect _getConnectionsBoundingBox(const Element &connectionPointIn);
rect _getBoundingBoxSingle(const Element &element);
rect _getBoundingBoxMultiple(const Element &element);

void _translate(const Element &element, double dx, double dy);
void _translateConnections(const Element &connectionPointIn, double dx, double dy);
void _translateSingle(const Element &element, double dx, double dy);
void _translateMultiple(const Element &element, double dx, double dy);

void _filterConnections(const Element &connectionPointIn, const Value &localId, const Value &connections);
void _filterConnectionsSingle(const Element &element, const Value &connections);
void _filterConnectionsMultiple(const Element &element, const Value &connections);

// The referenced ids after renumbering, one per connection, in order.
List _updateConnectionsId(const Element &connectionPointIn, const Value &translation);
// Distinct (element id, end id) pairs, in the order of the ends.
Value _getconnectionsdefinition(const Element &instance, const List &connections_end);
Value _updateConnectionsIdSingle(const Element &element, const Value &translation);
Value _updateConnectionsIdMultiple(const Element &element, const Value &translation);

// Defaults of the element classes that have nothing to search or rename.
Value _SearchInElement(const Args &args);
Value _updateElementName(const Args &args);
Value _updateElementAddress(const Args &args);

// Attaches the shared operations for the connection kind ("none", "single"
// or "multiple") to the class of (name, parent); null when there is none.
xmlbinding::ClassPtr _initElementClass(
    const std::string &name, const std::string &parent, const std::string &connectionPointInType = "none");

// Field search: one result per match of each (field, text) pair whose text
// is present, its path `parent_infos` followed by the field name.
Value _Search(
    const std::vector<std::pair<std::string, Value>> &attributes, const Value &criteria, const Value &parent_infos);
// A path: `parent_infos` (empty when absent) followed by `items`.
Value PathWith(const Value &parent_infos, std::initializer_list<Value> items);
// The located-address rewrite of a whole value with a compiled model.
std::string UpdateAddressValue(const Value &text, const Value &address_model, const Value &new_leading);
// The field rewritten that way, set only when it changes; an absent one stays.
void ReaddressField(const Element &e, const std::string &field, const Value &address_model, const Value &new_leading);

// Class-specific operations, attached after the shared ones.
void _updateFbdClasses();
void _updateLdClasses();

} // namespace plcopen
