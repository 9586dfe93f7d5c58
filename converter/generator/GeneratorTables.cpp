/*
 * Looks up fixed keyword tables for the generators and derives a type name from the prefix of a
 * typed literal. The keys are compared exactly, case included, except for the literal's prefix,
 * which is put in upper case first. An unknown key gives no value in the two keyword tables, while
 * ErrorVarType falls back to var_local and LiteralType returns the prefix itself.
 */
#include "GeneratorTables.h"

#include "TypeTables.h"

#include <map>

namespace plcgen {

std::optional<std::string> VarTypeName(const std::string &listTag)
{
    static const std::map<std::string, std::string> table = {
        {"localVars", "VAR"},
        {"tempVars", "VAR_TEMP"},
        {"inputVars", "VAR_INPUT"},
        {"outputVars", "VAR_OUTPUT"},
        {"inOutVars", "VAR_IN_OUT"},
        {"externalVars", "VAR_EXTERNAL"},
        {"globalVars", "VAR_GLOBAL"},
        {"accessVars", "VAR_ACCESS"},
    };
    auto it = table.find(listTag);
    if (it == table.end())
        return std::nullopt;
    return it->second;
}

std::optional<std::string> PouTypeName(const std::string &pouType)
{
    static const std::map<std::string, std::string> table
        = {{"function", "FUNCTION"}, {"functionBlock", "FUNCTION_BLOCK"}, {"program", "PROGRAM"}};
    auto it = table.find(pouType);
    if (it == table.end())
        return std::nullopt;
    return it->second;
}

std::string ErrorVarType(const std::string &sectionKeyword)
{
    if (sectionKeyword == "VAR_INPUT")
        return "var_input";
    if (sectionKeyword == "VAR_OUTPUT")
        return "var_output";
    if (sectionKeyword == "VAR_IN_OUT")
        return "var_inout";
    return "var_local";
}

std::optional<std::string> LiteralType(const std::string &literal)
{
    size_t hash = literal.find('#');
    if (hash == std::string::npos)
        return std::nullopt;
    // Three outcomes: t#5s has the prefix T and gives TIME; 16#FF finds an empty entry and gives
    // none, because a number base names no type; INT#5 is not in the table and gives INT.
    const std::string prefix = plcconv::AsciiUpper(literal.substr(0, hash));
    // TOD and DT are the type names the rest of the converter knows.
    static const std::map<std::string, std::optional<std::string>> table = {
        {"T", "TIME"},
        {"D", "DATE"},
        {"TOD", "TOD"},
        {"DT", "DT"},
        {"TIME_OF_DAY", "TOD"},
        {"DATE_AND_TIME", "DT"},
        {"2", std::nullopt},
        {"8", std::nullopt},
        {"16", std::nullopt},
    };
    auto it = table.find(prefix);
    if (it == table.end())
        return prefix;
    return it->second;
}

} // namespace plcgen
