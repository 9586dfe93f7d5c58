// The debug-table generator: reads VARIABLES.csv, numbers the debug variables
// and fills the template plc_debug.c into the text of plc_debugger.c.
#pragma once

#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace tabwright {

// Field name -> text as it stands in the line. A field the line lacks is
// absent from the map, which is not the same as present and empty.
using Record = std::map<std::string, std::string>;
using RecordList = std::vector<Record>;

extern const std::vector<std::string> ProgramsListAttributeName;
extern const std::vector<std::string> VariablesListAttributeName;

// A failure that ends the generation; what() is the description for the
// error stream (empty when it has been reported already).
class GenerationError : public std::runtime_error
{
public:
    explicit GenerationError(const std::string &what) : std::runtime_error(what) { }
};

class Tabwright
{
public:
    Tabwright(std::string buildPath, std::string dbgPath, std::ostream &out, std::ostream &err);

    const std::string &_getBuildPath() const { return buildPath; }

    void ResetIECProgramsAndVariables();
    bool GetIECProgramsAndVariables();

    // Whole text of a file in the template folder, line ends read as "\n".
    std::string GetCode(const std::string &name) const;
    // Text of plc_debugger.c; prints the retain size on the way. Throws
    // GenerationError on any failure.
    std::string Generate_plc_debugger();

    const std::optional<RecordList> &programs() const { return _ProgramList; }
    const std::optional<RecordList> &variables() const { return _VariablesList; }
    const std::optional<RecordList> &debugVariables() const { return _DbgVariablesList; }

private:
    void readVariableList(const std::string &text);
    void checkDeclarations(const std::string &header, bool haveTypes, const std::set<std::string> &typeNames,
        const std::vector<int> &variableLineNos) const;

    std::string buildPath;
    std::string dbgPath;
    std::ostream &out;
    std::ostream &err;
    std::optional<RecordList> _ProgramList;
    std::optional<RecordList> _VariablesList;
    std::optional<RecordList> _DbgVariablesList;
    std::vector<int> programLineNos; // the line of each program record
};

// Replaces every "%(name)s" by its text and every "%%" by "%". A name that is
// not in the map is a template fault; any other "%" stays as it is.
std::string fillTemplate(const std::string &templ, const std::map<std::string, std::string> &texts);

// The program entry: Tabwright <build folder> <template folder>. Returns the exit status.
int runTabwright(int argc, const char *const *argv, std::ostream &out, std::ostream &err);

} // namespace tabwright
