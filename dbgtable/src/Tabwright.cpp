/*
 * Turns VARIABLES.csv into plc_debugger.c, the C table through which a debugger reaches a
 * program's variables. Reading comes first: each line is split into a record, its path rewritten
 * to the C name, and the names and types checked against POUS.h and the template. Generation then
 * renders the stored lists as extern declarations, descriptors and retain indexes and fills the
 * template with them. Errors travel as GenerationError, and runTabwright turns them into a message
 * and an exit code. The lists stay cached after a successful read until they are reset.
 */
#include "Tabwright.h"

#include "HeaderLayouts.h"
#include "IecTypeTables.h"
#include "TextFile.h"

#include <cctype>
#include <cstdio>
#include <fstream>
#include <set>
#include <utility>

namespace tabwright {

// Column names by position: makeRecord pairs the n-th field of a line with the n-th name, so the
// order here is the file format.
const std::vector<std::string> ProgramsListAttributeName = {"num", "C_path", "type"};
const std::vector<std::string> VariablesListAttributeName
    = {"num", "vartype", "IEC_path", "C_path", "type", "derived", "retain"};

namespace {

const char *const VariablesFile = "VARIABLES.csv";
const char *const TemplateFile = "plc_debug.c";
const char *const OutputFile = "plc_debugger.c";
// The C types of the compiled program, beside the variable list.
const char *const TypesFile = "POUS.h";

// Also removes the '\r' that a CRLF file leaves at the end of a line after the split at '\n'.
std::string trimmed(const std::string &s)
{
    const char *ws = " \t\r\n\v\f";
    const size_t first = s.find_first_not_of(ws);
    if (first == std::string::npos)
        return std::string();
    const size_t last = s.find_last_not_of(ws);
    return s.substr(first, last - first + 1);
}

// Empty fields are kept, so columns hold their places: "a;;b" gives three parts, and an empty text
// gives one empty part.
std::vector<std::string> split(const std::string &s, char sep)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t pos = s.find(sep, start);
        if (pos == std::string::npos) {
            parts.push_back(s.substr(start));
            return parts;
        }
        parts.push_back(s.substr(start, pos - start));
        start = pos + 1;
    }
}

// Cut at the first two dots into at most three pieces.
std::vector<std::string> cutPath(const std::string &path)
{
    // "CONFIG0.RES0.INST0.A.B" gives "CONFIG0", "RES0" and "INST0.A.B": dots after the second stay
    // in the last piece, where they are C member access.
    std::vector<std::string> pieces;
    size_t start = 0;
    for (int cut = 0; cut < 2; ++cut) {
        const size_t pos = path.find('.', start);
        if (pos == std::string::npos)
            break;
        pieces.push_back(path.substr(start, pos - start));
        start = pos + 1;
    }
    pieces.push_back(path.substr(start));
    return pieces;
}

std::string joined(const std::vector<std::string> &parts, size_t from, const std::string &sep)
{
    // "from" skips leading parts; the program list uses 1 to drop the configuration's name.
    std::string s;
    for (size_t i = from; i < parts.size(); ++i) {
        if (i > from)
            s += sep;
        s += parts[i];
    }
    return s;
}

Record makeRecord(const std::vector<std::string> &fields, const std::vector<std::string> &names)
{
    // A column the line does not have leaves its field absent, not empty. has() relies on this to
    // tell "no type given" from an empty type. Surplus columns are dropped.
    Record r;
    for (size_t i = 0; i < names.size() && i < fields.size(); ++i)
        r[names[i]] = fields[i];
    return r;
}

bool has(const Record &r, const char *field) { return r.count(field) != 0; }

const std::string &field(const Record &r, const char *name)
{
    // The reference returned for an absent field must outlive the call, hence a static empty
    // string.
    static const std::string none;
    const auto it = r.find(name);
    return it == r.end() ? none : it->second;
}

// Fills a "%(field)s" pattern with the record's texts.
std::string fillRecord(const std::string &pattern, const Record &r) { return fillTemplate(pattern, r); }

std::string typeCodeName(const Record &r)
{
    // The code follows from how the value is held: an INT gives INT_ENUM as VAR, INT_P_ENUM as IN
    // or EXT, INT_O_ENUM as OUT or MEM. Another vartype on a debuggable line gets through the
    // reading and is refused here.
    const std::string &vartype = field(r, "vartype");
    if (vartype == "VAR")
        return fillRecord("%(type)s_ENUM", r);
    if (vartype == "IN" || vartype == "EXT")
        return fillRecord("%(type)s_P_ENUM", r);
    if (vartype == "OUT" || vartype == "MEM")
        return fillRecord("%(type)s_O_ENUM", r);
    throw GenerationError("variable " + field(r, "C_path") + ": vartype \"" + vartype + "\" has no type code");
}

bool isCKeyword(const std::string &s)
{
    static const std::set<std::string> keywords = {"auto", "break", "case", "char", "const", "continue", "default",
        "do", "double", "else", "enum", "extern", "float", "for", "goto", "if", "inline", "int", "long", "register",
        "restrict", "return", "short", "signed", "sizeof", "static", "struct", "switch", "typedef", "union",
        "unsigned", "void", "volatile", "while", "_Alignas", "_Alignof", "_Atomic", "_Bool", "_Complex", "_Generic",
        "_Imaginary", "_Noreturn", "_Static_assert", "_Thread_local",
        // gcc's own
        "asm", "typeof", "_Float16", "_Float32", "_Float64", "_Float128", "_Float32x", "_Float64x", "_Float128x",
        "_Decimal32", "_Decimal64", "_Decimal128"};
    return keywords.count(s) != 0;
}

bool isCIdentifier(const std::string &s)
{
    // Keywords are refused because the name is written into a declaration, where "extern INT for;"
    // would not compile.
    if (s.empty() || std::isdigit(static_cast<unsigned char>(s[0])) || isCKeyword(s))
        return false;
    for (char c : s) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
            return false;
    }
    return true;
}

// The IEC types whose value forms __IEC_<T>_t and __IEC_<T>_p the runtime's
// iec_types.h declares.
bool hasRuntimeForms(const std::string &type)
{
    // The same twenty names for which readHeaderLayouts enters value forms; a type added to one
    // list belongs in the other as well.
    static const std::set<std::string> types = {"BOOL", "SINT", "INT", "DINT", "LINT", "USINT", "UINT", "UDINT",
        "ULINT", "BYTE", "WORD", "DWORD", "LWORD", "REAL", "LREAL", "TIME", "TOD", "DATE", "DT", "STRING"};
    return types.count(type) != 0;
}

// The names that POUS.h gives its types: "} NAME;" closes a structure,
// "typedef BASE NAME;" names a copy.
std::set<std::string> declaredTypeNames(const std::string &header)
{
    std::set<std::string> names;
    // Skips white space, returns the word that follows and moves the caller's index behind it. The
    // result is empty when no word stands there.
    auto word = [&](size_t &i) {
        while (i < header.size() && std::isspace(static_cast<unsigned char>(header[i])))
            ++i;
        const size_t start = i;
        while (i < header.size() && (std::isalnum(static_cast<unsigned char>(header[i])) || header[i] == '_'))
            ++i;
        return header.substr(start, i - start);
    };
    // Takes the index by value, so this look ahead leaves the caller's position alone.
    auto endsHere = [&](size_t i) {
        while (i < header.size() && std::isspace(static_cast<unsigned char>(header[i])))
            ++i;
        return i < header.size() && header[i] == ';';
    };
    for (size_t i = 0; i < header.size(); ++i) {
        // The two branches split the work. "typedef struct { ... } PROG;" gives nothing in the
        // typedef branch, as its base is "struct", and PROG is picked up at the '}'. "typedef INT
        // COUNT;" has no brace and gives COUNT in the other.
        if (header[i] == '}') {
            size_t j = i + 1;
            const std::string name = word(j);
            if (!name.empty() && endsHere(j))
                names.insert(name);
        } else if (header.compare(i, 7, "typedef") == 0 && (i == 0 || !std::isalnum(static_cast<unsigned char>(header[i - 1])))) {
            size_t j = i + 7;
            const std::string base = word(j);
            const std::string name = word(j);
            // Both words must be followed directly by ';', so a typedef with an array size or a
            // third word adds no name.
            if (!base.empty() && base != "struct" && !name.empty() && endsHere(j))
                names.insert(name);
        }
    }
    return names;
}

// NAME(.NAME|[INDEX])*: the only form that reaches the C text, so a line
// cannot smuggle code into plc_debugger.c. Names starting with "__" are the
// compiler's (__attribute__, __asm__), never a program's.
bool isCPath(const std::string &s)
{
    size_t i = 0;
    // True at the start and after each '.', when a name has to come next. "A[1].B" passes; "A.",
    // "A..B", "[1]" and the empty text fail, the last because the final test finds a name still
    // due.
    bool expectName = true;
    while (i < s.size()) {
        if (expectName) {
            size_t j = i;
            while (j < s.size() && (std::isalnum(static_cast<unsigned char>(s[j])) || s[j] == '_'))
                ++j;
            if (!isCIdentifier(s.substr(i, j - i)) || s.compare(i, 2, "__") == 0)
                return false;
            i = j;
            expectName = false;
        } else if (s[i] == '.') {
            ++i;
            expectName = true;
        } else if (s[i] == '[') {
            size_t j = i + 1;
            while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j])))
                ++j;
            // Only a non-empty run of digits closed by ']' is an index, so no expression can stand
            // between the brackets.
            if (j == i + 1 || j >= s.size() || s[j] != ']')
                return false;
            i = j + 1;
        } else {
            return false;
        }
    }
    return !expectName;
}

// A name plc_debugger.c declares at file scope must not be one its headers
// or the template declare already: the C library's (size_t, INT32_MAX,
// NULL), the runtime's (IEC_*, quelt_*, Plc*), the template's.
bool isLibraryName(const std::string &name, const std::set<std::string> &templateNames)
{
    static const std::set<std::string> names = {"NULL", "offsetof", "va_list", "va_start", "va_end", "va_arg",
        "va_copy", "SIZE_MAX", "PTRDIFF_MIN", "PTRDIFF_MAX", "SIG_ATOMIC_MIN", "SIG_ATOMIC_MAX", "WCHAR_MIN",
        "WCHAR_MAX", "WINT_MIN", "WINT_MAX"};
    // compare() clips at the end of the name, so a name shorter than the prefix simply does not
    // match.
    auto startsWith = [&](const char *prefix) { return name.compare(0, std::char_traits<char>::length(prefix), prefix) == 0; };
    auto endsWith = [&](const char *suffix) {
        const size_t n = std::char_traits<char>::length(suffix);
        return name.size() >= n && name.compare(name.size() - n, n, suffix) == 0;
    };
    // INT8_MAX, UINT_LEAST16_MIN, INTMAX_C, UINTPTR_MAX ...
    const bool stdintMacro = (startsWith("INT") || startsWith("UINT"))
        && (endsWith("_MAX") || endsWith("_MIN") || endsWith("_C"));
    // the compiler joins two IEC names with "__", which no runtime name holds
    const bool runtimeName = name.find("__") == std::string::npos
        && (startsWith("IEC_") || startsWith("Iec") || startsWith("Plc") || startsWith("quelt_") || startsWith("Quelt")
            || startsWith("QUELT_"));
    // Names ending in "_t" or starting with "__" are refused as a group, since the C library and
    // the compiler use such names freely. A joined name such as "IEC_RES__X" is not taken for a
    // runtime name, because it holds "__".
    return names.count(name) || templateNames.count(name) || stdintMacro || runtimeName || endsWith("_t")
        || startsWith("__");
}

// The identifiers of a C text outside its comments and placeholders.
std::set<std::string> identifiersOf(const std::string &text)
{
    std::set<std::string> names;
    for (size_t i = 0; i < text.size();) {
        if (text.compare(i, 2, "/*") == 0) {
            const size_t end = text.find("*/", i + 2);
            i = end == std::string::npos ? text.size() : end + 2;
        } else if (text.compare(i, 2, "%(") == 0) {
            // Placeholder names are replaced before the C text exists, so they must not block a
            // variable that has the same name.
            const size_t end = text.find(')', i);
            i = end == std::string::npos ? text.size() : end + 1;
        } else if (std::isalpha(static_cast<unsigned char>(text[i])) || text[i] == '_') {
            const size_t start = i;
            while (i < text.size() && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '_'))
                ++i;
            names.insert(text.substr(start, i - start));
        } else {
            ++i;
        }
    }
    return names;
}

// The type of the value a declaration of this line gives its name; empty when
// the line declares nothing.
std::string declaredType(const Record &r)
{
    // Has to agree with externDeclaration: checkDeclarations uses this type to find clashes and to
    // start its walk, so a difference would mean checking a type other than the one declared. An
    // INT of vartype VAR gives "__IEC_INT_t", as IN "__IEC_INT_p".
    const std::string &vartype = field(r, "vartype");
    const std::string &type = field(r, "type");
    if (!has(r, "type"))
        return std::string();
    if (vartype == "FB" || (vartype == "ARRAY" && isCIdentifier(type)))
        return type;
    if (vartype == "VAR")
        return "__IEC_" + type + "_t";
    if (vartype == "IN" || vartype == "EXT" || vartype == "OUT" || vartype == "MEM")
        return "__IEC_" + type + "_p";
    return std::string();
}

// The extern declaration of a variable whose C path has no "."; empty when
// it needs none.
std::string externDeclaration(const Record &r)
{
    // Writes the C line for the type that declaredType names: an INT global RES0__X of vartype VAR
    // becomes "extern __IEC_INT_t RES0__X;". A vartype without a declaration form throws instead
    // of being left out.
    const std::string &vartype = field(r, "vartype");
    if (vartype == "ARRAY") {
        // A global array is declared like an instance when its type column
        // names a C type; an IEC type text ("ARRAY[0..1] OF INT") or none
        // leaves the declaration to the compiler's own header.
        if (!isCIdentifier(field(r, "type")))
            return std::string();
        return fillRecord("extern       %(type)s   %(C_path)s;", r);
    }
    if (!has(r, "type"))
        throw GenerationError("variable " + field(r, "C_path") + " has no type");
    if (vartype == "VAR")
        return fillRecord("extern __IEC_%(type)s_t %(C_path)s;", r);
    if (vartype == "IN" || vartype == "EXT" || vartype == "OUT" || vartype == "MEM")
        return fillRecord("extern __IEC_%(type)s_p %(C_path)s;", r);
    if (vartype == "FB")
        return fillRecord("extern       %(type)s   %(C_path)s;", r);
    throw GenerationError("variable " + field(r, "C_path") + ": vartype \"" + vartype + "\" cannot be declared");
}

std::string joinLines(const std::vector<std::string> &items, const std::string &sep) { return joined(items, 0, sep); }

} // namespace

std::string fillTemplate(const std::string &templ, const std::map<std::string, std::string> &texts)
{
    // One pass from left to right; texts put in are not scanned again, so a '%' inside them stays
    // as it is. "%%" becomes "%", "%(type)s" the text for "type", and any other '%', such as that
    // of "%d", is copied unchanged.
    std::string result;
    result.reserve(templ.size());
    size_t i = 0;
    while (i < templ.size()) {
        const char c = templ[i];
        if (c != '%' || i + 1 >= templ.size()) {
            result.push_back(c);
            ++i;
            continue;
        }
        if (templ[i + 1] == '%') {
            result.push_back('%');
            i += 2;
            continue;
        }
        if (templ[i + 1] == '(') {
            const size_t close = templ.find(')', i + 2);
            if (close != std::string::npos && close + 1 < templ.size() && templ[close + 1] == 's') {
                const std::string name = templ.substr(i + 2, close - i - 2);
                const auto it = texts.find(name);
                // An unknown name is an error, so a template with a misspelt placeholder gives no
                // output at all.
                if (it == texts.end())
                    throw GenerationError("template: unknown placeholder \"" + name + "\"");
                result += it->second;
                i = close + 2;
                continue;
            }
        }
        result.push_back(c);
        ++i;
    }
    return result;
}

Tabwright::Tabwright(std::string buildPath, std::string dbgPath, std::ostream &out, std::ostream &err)
    : buildPath(std::move(buildPath)), dbgPath(std::move(dbgPath)), out(out), err(err)
{
    // The streams are held by reference and must outlive the object. No file is read until the
    // lists are first asked for.
    ResetIECProgramsAndVariables();
}

void Tabwright::ResetIECProgramsAndVariables()
{
    // The lists are emptied together, so the next GetIECProgramsAndVariables reads the file again.
    _ProgramList.reset();
    _VariablesList.reset();
    _DbgVariablesList.reset();
}

bool Tabwright::GetIECProgramsAndVariables()
{
    // A second call costs nothing, but a VARIABLES.csv changed in between is only seen after a
    // reset.
    if (_ProgramList && _VariablesList)
        return true;
    try {
        std::string text, error;
        if (!readTextFile(joinPath(_getBuildPath(), VariablesFile), text, error))
            throw GenerationError(error);
        readVariableList(text);
        return true;
    } catch (const GenerationError &e) {
        err << "Cannot open/parse VARIABLES.csv!\n" << e.what() << "\n";
        err.flush();
        // The lists are filled line by line, so an error can leave them half full. Without this
        // reset the next call would take them for a complete read.
        ResetIECProgramsAndVariables();
        return false;
    }
}

void Tabwright::readVariableList(const std::string &text)
{
    // Set to empty lists first, because the loops below append through them.
    _ProgramList = RecordList();
    _VariablesList = RecordList();
    _DbgVariablesList = RecordList();
    // Instances seen so far, from the pieces of their path to their C name. It lets the lines of
    // an instance's members find the name of their owner.
    std::map<std::vector<std::string>, std::string> config_FBs;

    std::vector<std::string> programLines, variableLines;
    // Counts the "//" lines: 0 before the first, 1 for programs, 2 for variables. Lines in front
    // of the first or behind a third are ignored, and the text of the "//" line itself has no
    // meaning.
    int section = 0;
    int lineNo = 0;
    std::vector<int> variableLineNos, programLineNosRead;
    for (const std::string &raw : split(text, '\n')) {
        // Counted before blank lines are skipped, so messages give the position in the file. The
        // number vectors run parallel to the line vectors.
        ++lineNo;
        const std::string line = trimmed(raw);
        if (line.empty())
            continue;
        if (line.compare(0, 2, "//") == 0) {
            ++section;
            continue;
        }
        if (section == 1) {
            programLines.push_back(line);
            programLineNosRead.push_back(lineNo);
        } else if (section == 2) {
            variableLines.push_back(line);
            variableLineNos.push_back(lineNo);
        }
    }
    if (section == 0)
        throw GenerationError("no section line");
    if (section == 1)
        throw GenerationError("no variable section");

    // Types are checked against the compiled program's POUS.h; without it at
    // hand (a list read on its own) every type name passes.
    std::string header, unused;
    // A POUS.h that cannot be read is no error here; its absence only turns the type checks off.
    const bool haveTypes = readTextFile(joinPath(_getBuildPath(), TypesFile), header, unused);
    const std::set<std::string> declared = declaredTypeNames(header);
    // __IEC_<T>_t, __IEC_<T>_p
    auto hasValueForms = [&](const std::string &type) {
        // A value form is known either from the runtime or because POUS.h declares
        // "__IEC_<type>_t" for a type of the program.
        return !haveTypes || hasRuntimeForms(type) || declared.count("__IEC_" + type + "_t") != 0;
    };
    // a type written as it stands: a structure of POUS.h, or a value form
    auto isDeclaredType = [&](const std::string &type) {
        if (!haveTypes || declared.count(type))
            return true;
        for (const char *form : {"_t", "_p"}) {
            // For "__IEC_INT_t", 6 characters of prefix and 2 of suffix come off the 11, leaving
            // "INT". The size test makes sure that at least one character remains between them.
            const std::string suffix = form;
            if (type.size() > 6 + suffix.size() && type.compare(0, 6, "__IEC_") == 0
                && type.compare(type.size() - suffix.size(), suffix.size(), suffix) == 0
                && hasRuntimeForms(type.substr(6, type.size() - 6 - suffix.size())))
                return true;
        }
        return false;
    };

    programLineNos.clear();
    for (size_t n = 0; n < programLines.size(); ++n) {
        const std::string &line = programLines[n];
        const std::string where = "line " + std::to_string(programLineNosRead[n]);
        const std::vector<std::string> fields = split(line, ';');
        if (fields.size() < 2)
            throw GenerationError(where + ": program line has fewer than two fields");
        Record r = makeRecord(fields, ProgramsListAttributeName);
        // The raw path is tested before it is cut and joined, so everything built from it consists
        // of names, dots and numeric indexes.
        if (!isCPath(r["C_path"]))
            throw GenerationError(where + ": \"" + r["C_path"] + "\" is not an instance path");
        if (has(r, "type") && !isCIdentifier(field(r, "type")))
            throw GenerationError(where + ": \"" + field(r, "type") + "\" is not a type name");
        if (has(r, "type") && !isDeclaredType(field(r, "type")))
            throw GenerationError(where + ": program type \"" + field(r, "type") + "\" is not declared in POUS.h");
        // "CONFIG0.RES0.INST0" becomes "RES0__INST0", the same prefix that the variable lines of
        // this instance get below. A path of a single piece becomes empty and is refused when the
        // table is generated.
        r["C_path"] = joined(cutPath(r["C_path"]), 1, "__");
        _ProgramList->push_back(std::move(r));
        // Kept as a member, in step with _ProgramList, because Generate_plc_debugger still names
        // the line in its messages.
        programLineNos.push_back(programLineNosRead[n]);
    }

    for (size_t n = 0; n < variableLines.size(); ++n) {
        const std::string &line = variableLines[n];
        const std::vector<std::string> fields = split(line, ';');
        const std::string where = "line " + std::to_string(variableLineNos[n]);
        if (fields.size() < 4)
            throw GenerationError(where + ": variable line has fewer than four fields");
        Record r = makeRecord(fields, VariablesListAttributeName);
        const std::string vartype = r["vartype"];
        const bool instanceOrArray = vartype == "FB" || vartype == "ARRAY";
        // Instances and arrays may end after four columns; other variables need the fifth, since
        // their C type is built from it.
        if (!instanceOrArray && fields.size() < 5)
            throw GenerationError(where + ": variable line has no type");
        if (!isCPath(r["C_path"]))
            throw GenerationError(where + ": \"" + r["C_path"] + "\" is not a variable path");
        // An array's type column may hold its IEC type text; it is never written then.
        if (vartype != "ARRAY" && has(r, "type") && !isCIdentifier(field(r, "type")))
            throw GenerationError(where + ": \"" + field(r, "type") + "\" is not a type name");

        const std::vector<std::string> pieces = cutPath(r["C_path"]);
        std::string cPath;
        if (pieces.size() == 3) {
            // "CONFIG0.FB0.X" becomes "CONFIG0__FB0.X" once an FB line "CONFIG0.FB0" has been
            // read. Without one the middle piece is a resource: "CONFIG0.RES0.X" becomes
            // "RES0__X", and "CONFIG0.RES0.INST0.Y" becomes "RES0__INST0.Y". The instance's line
            // therefore has to come before those of its members.
            const auto it = config_FBs.find({pieces[0], pieces[1]});
            if (it != config_FBs.end() && !it->second.empty())
                cPath = it->second + "." + pieces[2];
            else
                cPath = pieces[1] + "__" + pieces[2];
        } else {
            cPath = joined(pieces, 0, "__");
            // Only paths of one or two pieces are remembered; deeper ones already carry their
            // owner's name in front.
            if (vartype == "FB")
                config_FBs[pieces] = cPath;
        }
        r["C_path"] = cPath;

        // Only a global is declared in plc_debugger.c: its type must be one the C text knows.
        if (cPath.find('.') == std::string::npos && has(r, "type")) {
            const std::string &type = field(r, "type");
            const bool valueForm
                = vartype == "VAR" || vartype == "IN" || vartype == "EXT" || vartype == "OUT" || vartype == "MEM";
            if ((vartype == "FB" || (vartype == "ARRAY" && isCIdentifier(type))) && !isDeclaredType(type))
                throw GenerationError(where + ": type \"" + type + "\" is not declared in POUS.h");
            if (valueForm && !hasValueForms(type))
                throw GenerationError(where + ": type \"" + type + "\" of global " + cPath + " is unknown");
        }

        // The copy has to be made before the record is moved into the full list. The place in this
        // list later becomes the descriptor's index, so file order is kept.
        if (!instanceOrArray && isDebugType(field(r, "type")))
            _DbgVariablesList->push_back(r);
        _VariablesList->push_back(std::move(r));
    }
    // Runs last because it needs both complete lists: a variable may lie in a global that is
    // listed further down.
    checkDeclarations(header, haveTypes, declared, variableLineNos);
}

// What plc_debugger.c declares at file scope (the program instances and the
// globals) must be new names there, each of one type; every debug variable
// is reached from one of them through members its structures have.
void Tabwright::checkDeclarations(const std::string &header, bool haveTypes, const std::set<std::string> &typeNames,
    const std::vector<int> &variableLineNos) const
{
    // A template that cannot be read only leaves its names out of the check here; GetCode reports
    // it when the table is generated.
    std::string templ, unused;
    const std::set<std::string> templateNames
        = readTextFile(joinPath(dbgPath, TemplateFile), templ, unused) ? identifiersOf(templ) : std::set<std::string>();
    // Filled by the two loops below and then read as the starting points of the path check, so the
    // order of the three loops matters.
    std::map<std::string, std::string> roots; // C name -> the type it is declared with
    auto declare = [&](const std::string &name, const std::string &type, const std::string &where) {
        if (typeNames.count(name) || isLibraryName(name, templateNames))
            throw GenerationError(where + ": " + name + " is a name the C text around the tables has already");
        // Repeating a name with the same type is allowed, as C accepts a repeated extern
        // declaration. A second type for it is an error.
        const auto [at, fresh] = roots.emplace(name, type);
        if (!fresh && at->second != type)
            throw GenerationError(where + ": " + name + " is declared again, as " + type + " where it was " + at->second);
    };
    for (size_t n = 0; n < _ProgramList->size(); ++n) {
        const Record &r = (*_ProgramList)[n];
        // A program without a type or with a name that cannot be declared is passed over here;
        // Generate_plc_debugger refuses it.
        if (has(r, "type") && isCIdentifier(field(r, "C_path")))
            declare(field(r, "C_path"), field(r, "type"), "line " + std::to_string(programLineNos[n]));
    }
    for (size_t n = 0; n < _VariablesList->size(); ++n) {
        const Record &r = (*_VariablesList)[n];
        const std::string &cPath = field(r, "C_path");
        const std::string type = declaredType(r);
        if (cPath.find('.') == std::string::npos && !type.empty())
            declare(cPath, type, "line " + std::to_string(variableLineNos[n]));
    }
    // Without the header only the runtime's value forms are known, so paths through the program's
    // own structures are left unjudged.
    const HeaderLayouts layouts = readHeaderLayouts(haveTypes ? header : std::string());
    for (size_t n = 0; n < _VariablesList->size(); ++n) {
        const Record &r = (*_VariablesList)[n];
        const std::string &cPath = field(r, "C_path");
        const size_t dot = cPath.find('.');
        // only a debug variable's path reaches the C text
        const bool debugged = field(r, "vartype") != "FB" && field(r, "vartype") != "ARRAY" && isDebugType(field(r, "type"));
        if (dot == std::string::npos || !debugged)
            continue;
        const std::string where = "line " + std::to_string(variableLineNos[n]) + ": ";
        // The part before the first '.' is the declared object: "RES0__INST0.Y" is looked up as
        // "RES0__INST0". If that was never declared, the descriptor would name something the C
        // compiler does not know.
        const auto root = roots.find(cPath.substr(0, dot));
        if (root == roots.end())
            throw GenerationError(where + cPath + " lies in " + cPath.substr(0, dot)
                + ", which is neither a program of the Programs section nor a global of the list");
        const std::string fault = pathFault(layouts, root->second, cPath);
        if (!fault.empty())
            throw GenerationError(where + cPath + ": " + fault);
    }
}

std::string Tabwright::GetCode(const std::string &name) const
{
    // Throws instead of returning an empty text, which would otherwise be filled and written as a
    // valid result.
    std::string text, error;
    if (!readTextFile(joinPath(dbgPath, name), text, error))
        throw GenerationError("cannot read the template: " + error);
    return text;
}

std::string Tabwright::Generate_plc_debugger()
{
    // The reader has already written its message to err, so the exception carries an empty text
    // and runTabwright prints nothing more.
    if (!GetIECProgramsAndVariables())
        throw GenerationError(std::string());

    std::vector<std::string> descriptors, retains;
    // Sum of the stored sizes of the retained variables: an INT and a STRING give 2 + 127 = 129.
    long long retainSize = 0;
    const RecordList &debugVars = *_DbgVariablesList;
    for (size_t i = 0; i < debugVars.size(); ++i) {
        const Record &r = debugVars[i];
        // For an INT member of vartype VAR this gives "{&(RES0__INST0.X), INT_ENUM}". The '&'
        // applies to the whole path, which the parentheses hold together.
        descriptors.push_back(fillRecord("{&(%(C_path)s), ", r) + typeCodeName(r) + "}");
        if (has(r, "retain") && field(r, "retain") == "1") {
            // The number is the variable's place among the descriptors, not its "num" column.
            // Skipping or reordering a descriptor would make these indexes point at the wrong
            // variables.
            retains.push_back("/* " + field(r, "C_path") + " */ " + std::to_string(i));
            // at() finds the type every time, since only debuggable types enter this list.
            retainSize += DebugTypesSize().at(field(r, "type"));
        }
    }
    // Printed before the template is read, so the line can appear even when generation fails
    // afterwards.
    out << "retain_mem_size:" << retainSize << "\n";
    out.flush();

    const std::string templ = GetCode(TemplateFile);

    std::vector<std::string> programDecls;
    for (size_t n = 0; n < _ProgramList->size(); ++n) {
        const Record &r = (*_ProgramList)[n];
        const std::string where = n < programLineNos.size() ? "line " + std::to_string(programLineNos[n]) + ": " : "";
        // The type column may be missing in the file, and the reader accepts that; the declaration
        // cannot be written without it.
        if (!has(r, "type"))
            throw GenerationError(where + "program " + field(r, "C_path") + " has no type");
        // CONFIG.RES.INSTANCE at most: a deeper path gives no C name to declare
        if (!isCIdentifier(field(r, "C_path")))
            throw GenerationError(where + "program path gives the C name \"" + field(r, "C_path")
                + "\", which cannot be declared");
        programDecls.push_back(fillRecord("extern %(type)s %(C_path)s;", r));
    }
    std::vector<std::string> variableDecls;
    for (const Record &r : *_VariablesList) {
        // Members are reached through the declaration of the object that holds them.
        if (field(r, "C_path").find('.') != std::string::npos)
            continue;
        const std::string decl = externDeclaration(r);
        // An array whose type column is no C name gives an empty text; adding it would leave a
        // blank line among the declarations.
        if (!decl.empty())
            variableDecls.push_back(decl);
    }

    // These four names are all the template may use; fillTemplate throws for any other. A list
    // without entries puts in an empty text.
    const std::map<std::string, std::string> texts = {
        {"programs_declarations", joinLines(programDecls, "\n")},
        {"extern_variables_declarations", joinLines(variableDecls, "\n")},
        {"variable_decl_array", joinLines(descriptors, ",\n")},
        {"retain_vardsc_index_array", joinLines(retains, ",\n")},
    };
    return fillTemplate(templ, texts);
}

int runTabwright(int argc, const char *const *argv, std::ostream &out, std::ostream &err)
{
    // Two folders are required; further arguments are ignored. The result is the exit code, 1 for
    // wrong usage and for any reported failure.
    if (argc < 3) {
        err << "usage: Tabwright <build folder> <template folder>\n";
        return 1;
    }
    Tabwright generator(argv[1], argv[2], out, err);
    std::string text;
    // The text is built completely before the output file is touched, so an error during
    // generation cannot leave a partly written table.
    try {
        text = generator.Generate_plc_debugger();
    } catch (const GenerationError &e) {
        // An empty text means that the reader has already reported the error.
        if (*e.what())
            err << e.what() << "\n";
        // An earlier table must not be compiled as if it were this run's.
        std::remove(joinPath(generator._getBuildPath(), OutputFile).c_str());
        return 1;
    }
    std::string error;
    if (!replaceTextFileCrLf(joinPath(generator._getBuildPath(), OutputFile), text, error)) {
        err << "Cannot write plc_debugger.c: " << error << "\n";
        return 1;
    }
    // Reached only after the file has been written, so this line in the output marks a complete
    // run.
    out << "end ....\n";
    out.flush();
    return 0;
}

} // namespace tabwright
