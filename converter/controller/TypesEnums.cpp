/*
 * Builds the text tags that identify project items, finds an item's kind from such a tag, and
 * defines the tables that classify kinds. A tag is a kind letter followed by the names that lead
 * to the item, joined by "::". The letters written by the Compute functions must agree with those
 * GetElementType knows, as that is the only link between the two.
 */
#include "TypesEnums.h"

#include "Paths.h"

#include <stdexcept>

namespace plcconv {

std::string ComputeDataTypeName(const std::string &datatype) { return "D::" + datatype; }

std::string ComputePouName(const std::string &pou) { return "P::" + pou; }

// The POU name comes before the transition's, so equal transition names in different POUs get
// different tags.
std::string ComputePouTransitionName(const std::string &pou, const std::string &transition)
{
    return "T::" + pou + "::" + transition;
}

std::string ComputePouActionName(const std::string &pou, const std::string &action)
{
    return "A::" + pou + "::" + action;
}

std::string ComputeConfigurationName(const std::string &config) { return "C::" + config; }

std::string ComputeConfigurationResourceName(const std::string &config, const std::string &resource)
{
    return "R::" + config + "::" + resource;
}

// These lists repeat the enum's numbers as literals: 0 to 7 end at ITEM_DATATYPE, 8 to 16 at
// ITEM_PROPERTIES and 17 to 23 at ITEM_VAR_INOUT. Renumbering the enum means changing them too.
const std::vector<int> ITEMS_EDITABLE = {0, 1, 2, 3, 4, 5, 6, 7};
const std::vector<int> ITEMS_UNEDITABLE = {8, 9, 10, 11, 12, 13, 14, 15, 16};
const std::vector<int> ITEMS_VARIABLE = {17, 18, 19, 20, 21, 22, 23};
const std::vector<int> LOCATIONS_ITEMS = {0, 1, 2, 3, 4, 5};

const std::vector<std::pair<std::string, std::pair<std::string, int>>> VAR_CLASS_INFOS = {
    {"Local", {"localVars", ITEM_VAR_LOCAL}},
    {"Global", {"globalVars", ITEM_VAR_GLOBAL}},
    {"External", {"externalVars", ITEM_VAR_EXTERNAL}},
    {"Temp", {"tempVars", ITEM_VAR_TEMP}},
    {"Input", {"inputVars", ITEM_VAR_INPUT}},
    {"Output", {"outputVars", ITEM_VAR_OUTPUT}},
    {"InOut", {"inOutVars", ITEM_VAR_INOUT}},
};

const std::vector<std::pair<std::string, int>> POU_TYPES = {
    {"program", ITEM_PROGRAM},
    {"functionBlock", ITEM_FUNCTIONBLOCK},
    {"function", ITEM_FUNCTION},
};

const std::vector<std::pair<std::string, int>> CLASS_TYPES = {
    {"configuration", ITEM_CONFIGURATION},
    {"resource", ITEM_RESOURCE},
    {"action", ITEM_ACTION},
    {"transition", ITEM_TRANSITION},
    {"program", ITEM_PROGRAM},
};

const std::string USER_DEFINED_POUS = NoTranslate("User-defined POUs");
const std::string FUNCTIONS = NoTranslate("Functions");
const std::string FUNCTION_BLOCKS = NoTranslate("Function Blocks");
const std::string PROGRAMS = NoTranslate("Programs");
const std::string DATA_TYPES = NoTranslate("Data Types");
const std::string TRANSITIONS = NoTranslate("Transitions");
const std::string ACTIONS = NoTranslate("Actions");
const std::string CONFIGURATIONS = NoTranslate("Configurations");
const std::string RESOURCES = NoTranslate("Resources");
const std::string PROPERTIES = NoTranslate("Properties");

// Repeats the texts of the constants above, so a changed label has to be changed in both places.
const std::vector<std::string> UNEDITABLE_NAMES = {
    NoTranslate("User-defined POUs"),
    NoTranslate("Functions"),
    NoTranslate("Function Blocks"),
    NoTranslate("Programs"),
    NoTranslate("Data Types"),
    NoTranslate("Transitions"),
    NoTranslate("Actions"),
    NoTranslate("Configurations"),
    NoTranslate("Resources"),
    NoTranslate("Properties"),
};

// Only the part before the first "::" counts, so "T::Main::Go" is a transition whatever its names
// contain. A tag without "::" is ITEM_CONFNODE. The prefix must match a letter exactly: "X::a" and
// "::a" both throw.
int GetElementType(const std::string &tagname)
{
    size_t sep = tagname.find("::");
    if (sep == std::string::npos)
        return ITEM_CONFNODE;
    const std::string first = tagname.substr(0, sep);
    static const std::vector<std::pair<std::string, int>> kinds = {
        {"D", ITEM_DATATYPE},
        {"P", ITEM_POU},
        {"T", ITEM_TRANSITION},
        {"A", ITEM_ACTION},
        {"C", ITEM_CONFIGURATION},
        {"R", ITEM_RESOURCE},
    };
    for (const auto &[letter, kind] : kinds) {
        if (letter == first)
            return kind;
    }
    throw std::out_of_range("unknown item kind: " + first);
}

} // namespace plcconv
