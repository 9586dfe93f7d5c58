// Tag names of project items, item and location kinds, classification tables.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace plcconv {

// These functions join their arguments unchecked and unescaped, so a name that itself contains
// "::" makes the parts of the tag ambiguous.
std::string ComputeDataTypeName(const std::string &datatype);
std::string ComputePouName(const std::string &pou);
std::string ComputePouTransitionName(const std::string &pou, const std::string &transition);
std::string ComputePouActionName(const std::string &pou, const std::string &action);
std::string ComputeConfigurationName(const std::string &config);
std::string ComputeConfigurationResourceName(const std::string &config, const std::string &resource);

// The values are spelled out because the ITEMS_ lists hold them as plain numbers; a new kind
// should not shift the existing ones.
enum : int {
    ITEM_PROJECT = 0,
    ITEM_POU = 1,
    ITEM_VARIABLE = 2,
    ITEM_TRANSITION = 3,
    ITEM_ACTION = 4,
    ITEM_CONFIGURATION = 5,
    ITEM_RESOURCE = 6,
    ITEM_DATATYPE = 7,
    ITEM_DATATYPES = 8,
    ITEM_FUNCTION = 9,
    ITEM_FUNCTIONBLOCK = 10,
    ITEM_PROGRAM = 11,
    ITEM_TRANSITIONS = 12,
    ITEM_ACTIONS = 13,
    ITEM_CONFIGURATIONS = 14,
    ITEM_RESOURCES = 15,
    ITEM_PROPERTIES = 16,
    ITEM_VAR_LOCAL = 17,
    ITEM_VAR_GLOBAL = 18,
    ITEM_VAR_EXTERNAL = 19,
    ITEM_VAR_TEMP = 20,
    ITEM_VAR_INPUT = 21,
    ITEM_VAR_OUTPUT = 22,
    ITEM_VAR_INOUT = 23,
    // Lies outside the three ITEMS_ lists, which end at 23. GetElementType returns it for a tag
    // without "::".
    ITEM_CONFNODE = 25,
};

// These values overlap the item kinds above, and both are plain integers, so the compiler will not
// notice if one is passed for the other.
enum : int {
    LOCATION_CONFNODE = 0,
    LOCATION_MODULE = 1,
    LOCATION_GROUP = 2,
    LOCATION_VAR_INPUT = 3,
    LOCATION_VAR_OUTPUT = 4,
    LOCATION_VAR_MEMORY = 5,
};

// These tables are filled during program start-up. Static initialisers in other source files must
// not read them, as the order between files is not fixed.
extern const std::vector<int> ITEMS_EDITABLE;
extern const std::vector<int> ITEMS_UNEDITABLE;
extern const std::vector<int> ITEMS_VARIABLE;
extern const std::vector<int> LOCATIONS_ITEMS;

// Ordered (key, value) tables: insertion order matters.
extern const std::vector<std::pair<std::string, std::pair<std::string, int>>> VAR_CLASS_INFOS;
extern const std::vector<std::pair<std::string, int>> POU_TYPES;
// ITEM_PROGRAM appears here as well as in POU_TYPES, so the two tables are not disjoint.
extern const std::vector<std::pair<std::string, int>> CLASS_TYPES;

extern const std::vector<std::string> UNEDITABLE_NAMES;
extern const std::string USER_DEFINED_POUS, FUNCTIONS, FUNCTION_BLOCKS, PROGRAMS, DATA_TYPES, TRANSITIONS, ACTIONS,
    CONFIGURATIONS, RESOURCES, PROPERTIES;

// Throws std::out_of_range for an unknown kind letter.
int GetElementType(const std::string &tagname);

} // namespace plcconv
