// The PLCopen project model: the parser generated from the TC6 XML 2.01 schema,
// with the model's own operations attached to its element classes.
#pragma once

#include "Element.h"
#include "Value.h"
#include "XMLClassParser.h"

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace plcopen {

using xmlbinding::Element;
using xmlbinding::Value;

extern const char *const PLCOPEN_V201_NS;
extern const char *const PLCOPEN_V10_NS;
extern const char *const XHTML_NS;

// Builds the parser, the 1.0 validator and the attached operations once.
// schemaFolder: the folder of the two schema files; empty means the folder
// "plcopen" beside the running program. Errors end the set-up (and are
// thrown again by later calls).
void SetUpModel(const std::string &schemaFolder = {});

// The parser (sets the model up with the default folder when needed).
xmlbinding::XMLClassParser &PLCOpenParser();

// The path formed by the folder of `file` (links resolved) and `names`.
std::string AbsNeighbourFile(const std::string &file, const std::vector<std::string> &names);

extern const std::map<std::string, std::string> VarTypes;
extern const std::map<std::string, std::string> searchResultVarTypes;
extern const std::vector<std::string> VarOrder;
extern const std::vector<std::pair<std::string, bool>> QualifierList;

// Located address regular expression whose group 2 is the leading number
// `leading`, matched literally and only as a whole number.
std::string FilterAddressPattern(const std::string &leading);
// An address with its leading number replaced when `pattern` matches it.
std::string update_address(const std::string &address, const std::string &pattern, const std::string &newLeading);

// Project templates; the insertion point is spliced, never formatted.
std::string LoadPouProjectTemplate(const std::string &pous);
std::string LoadPouInstancesProjectTemplate(const std::string &bodyType, const std::string &instances);

// Load result: tree (null on failure) and error (none, validation line and
// message, or the text of the failure with line 0).
struct LoadError
{
    int line = 0;
    std::string message;
    bool parsed = true; // false when there is no tree
};
using LoadResult = std::pair<Element, std::optional<LoadError>>;

LoadResult LoadProjectXML(const std::string &projectXml);
LoadResult LoadProject(const std::string &filepath);
LoadResult LoadPou(const std::string &xmlString);
std::pair<std::vector<Element>, std::optional<LoadError>> LoadPouInstances(
    const std::string &xmlString, const std::string &bodyType);
// Writes a temporary file beside `filepath` and renames it.
void SaveProject(const Element &project, const std::string &filepath);

// The 2.01 interval text for a 1.0 time-form interval, or none when the text
// is not of that form.
std::optional<std::string> UpgradeInterval(const std::string &interval);

// Case-insensitive match of two present, non-empty names.
bool TextMatched(const Value &a, const Value &b);
bool TextMatched(const std::optional<std::string> &a, const std::optional<std::string> &b);

// Type names of a type description element.
std::string _getvariableTypeinfos(const Element &variableType);
std::string TypeAsText(const Element &variableType);

// Search criteria: "find_pattern", "case_sensitive", "regular_expression",
// "filter"; CompilePattern stores the compiled "pattern". A result is the
// list (path, (row, column) of start, of last character, lines).
void CompilePattern(const xmlbinding::RecordPtr &criteria);
Value TestTextElement(const std::string &text, const Value &criteria);
// (row, column) of the place just after the text's last character; columns
// count characters.
Value TextLenInRowColumn(const std::string &text);

} // namespace plcopen
