/*
 * Holds the single PLCopen parser and the one-time set-up that generates it from the 2.01 schema
 * and attaches operations to its classes. The first PLCOpenParser() call runs SetUpModel, unless a
 * caller did so earlier, perhaps with a schema folder of its own. runSetUp fills the shared
 * ModelState, and the text of a failure is kept there too. The set-up also stores the 1.0 schema
 * as text, which ValidatesAsVersion10 compiles when first called. The variable and qualifier
 * tables, the address pattern and the project templates need no set-up.
 */
#include "PLCOpenModel.h"

#include "GraphicElements.h"
#include "SfcElements.h"
#include "XSDClassFactory.h"
#include "XmlLibrary.h"

#include <libxml/xmlschemas.h>

#include <fstream>
#include <limits.h>
#include <memory>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <stdlib.h>
#include <unistd.h>

namespace plcopen {

const char *const PLCOPEN_V201_NS = "http://www.plcopen.org/xml/tc6_0201";
const char *const PLCOPEN_V10_NS = "http://www.plcopen.org/xml/tc6.xsd";
const char *const XHTML_NS = "http://www.w3.org/1999/xhtml";

const std::map<std::string, std::string> VarTypes = {
    {"Local", "localVars"},
    {"Temp", "tempVars"},
    {"Input", "inputVars"},
    {"Output", "outputVars"},
    {"InOut", "inOutVars"},
    {"External", "externalVars"},
    {"Global", "globalVars"},
    {"Access", "accessVars"},
};

// Covers only three of the list tags in VarTypes, so a lookup has to allow for a tag without an
// entry.
const std::map<std::string, std::string> searchResultVarTypes = {
    {"inputVars", "var_input"},
    {"outputVars", "var_output"},
    {"inOutVars", "var_inout"},
};

// The keys of VarTypes in a fixed order, which the map cannot give because it iterates
// alphabetically. A new kind of variable needs an entry in both.
const std::vector<std::string> VarOrder = {"Local", "Temp", "Input", "Output", "InOut", "External", "Global", "Access"};

// The flag is true for the qualifiers that IEC 61131-3 combines with a duration: L, D, SD, DS and
// SL.
const std::vector<std::pair<std::string, bool>> QualifierList = {
    {"N", false},
    {"R", false},
    {"S", false},
    {"L", true},
    {"D", true},
    {"P", false},
    {"P0", false},
    {"P1", false},
    {"SD", true},
    {"DS", true},
    {"SL", true},
};

// Group 1 is the prefix, group 2 the leading part and group 3 the rest. With leading "1.2",
// "%QX1.2.3" splits into "%QX", "1.2" and ".3", while "%QX1.20" is refused because a digit follows
// the leading part.
std::string FilterAddressPattern(const std::string &leading)
{
    // The leading part is literal text and must be a whole number.
    return "(%[IQM](?:[XBWDL])?)(" + EscapedLiteral(leading) + ")(?![0-9])((?:\\.[0-9]+)*)";
}

namespace {

const char *const kPlaceholder = "%s";

// One element per line; "pous" holds the insertion point directly.
const char *const kLoadPouProjectTemplate = "\n"
                                            "<project xmlns:ns1=\"http://www.plcopen.org/xml/tc6_0201\"\n"
                                            "         xmlns:xhtml=\"http://www.w3.org/1999/xhtml\"\n"
                                            "         xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"\n"
                                            "         xmlns=\"http://www.plcopen.org/xml/tc6_0201\">\n"
                                            "  <fileHeader companyName=\"\"\n"
                                            "              productName=\"\"\n"
                                            "              productVersion=\"\"\n"
                                            "              creationDateTime=\"1970-01-01T00:00:00\"/>\n"
                                            "  <contentHeader name=\"paste_project\">\n"
                                            "    <coordinateInfo>\n"
                                            "      <fbd><scaling x=\"0\" y=\"0\"/></fbd>\n"
                                            "      <ld><scaling x=\"0\" y=\"0\"/></ld>\n"
                                            "      <sfc><scaling x=\"0\" y=\"0\"/></sfc>\n"
                                            "    </coordinateInfo>\n"
                                            "  </contentHeader>\n"
                                            "  <types>\n"
                                            "    <dataTypes/>\n"
                                            "    <pous>%s</pous>\n"
                                            "  </types>\n"
                                            "  <instances>\n"
                                            "    <configurations/>\n"
                                            "  </instances>\n"
                                            "</project>\n";

// Inserts `text` at the one insertion point of `templ`, as plain text.
std::string splice(const std::string &templ, const std::string &text)
{
    // Only the template is searched, so a "%s" inside the inserted text stays as it is. The 2
    // added to the position below is the length of the placeholder and must change with it.
    size_t at = templ.find(kPlaceholder);
    if (at == std::string::npos)
        throw std::logic_error("template without insertion point");
    std::string out = templ.substr(0, at);
    out += text;
    out += templ.substr(at + 2);
    return out;
}

struct ModelState
{
    xmlbinding::XMLClassParserPtr parser;
    // The 1.0 schema in the 2.01 namespace, compiled when a project first
    // needs it: most projects validate as 2.01 and never do.
    std::string v1SchemaText;
    std::string v1SchemaPath;
    xmlSchemaPtr v1Schema = nullptr;
    // Set before the attempt, so a failed compile is not repeated. Together with a null v1Schema
    // it marks that failure.
    bool v1Compiled = false;
    // Empty means that no failure has been recorded; SetUpModel relies on this when it is called
    // again.
    std::string error;
    bool done = false;
};

ModelState &state()
{
    static ModelState s;
    return s;
}

std::string readWholeFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("Cannot read \"" + path + "\"");
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The search resumes behind the inserted text, so a replacement that contains `from` cannot loop.
// `from` must not be empty, since find would then succeed at each position without end.
std::string replaceAll(std::string text, const std::string &from, const std::string &to)
{
    size_t pos = 0;
    while ((pos = text.find(from, pos)) != std::string::npos) {
        text.replace(pos, from.size(), to);
        pos += to.size();
    }
    return text;
}

// On success this is the path of the executable file itself, not its folder; AbsNeighbourFile cuts
// off the last part.
std::string programFolder()
{
    char buf[PATH_MAX];
    // readlink does not terminate the text, so one byte is held back for the zero written below.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return ".";
    buf[n] = 0;
    return buf;
}

void runSetUp(const std::string &folder)
{
    ModelState &s = state();
    std::string v201 = folder.empty() ? AbsNeighbourFile(programFolder(), {"plcopen", "tc6_xml_v201.xsd"})
                                      : folder + "/tc6_xml_v201.xsd";
    std::string v10 = folder.empty() ? AbsNeighbourFile(programFolder(), {"plcopen", "TC6_XML_V10_B.xsd"})
                                     : folder + "/TC6_XML_V10_B.xsd";
    // The parser has to be in place before the attachment steps: ClassOf asks PLCOpenParser() for
    // it, which throws if it is still null at that point, as a nested SetUpModel returns at once.
    s.parser = xsd::GenerateParserFromXSD(v201);
    if (!s.parser)
        throw std::runtime_error("Cannot generate the PLCopen parser from \"" + v201 + "\"");

    // With its namespace rewritten, the 1.0 schema can check documents whose elements are in the
    // 2.01 namespace.
    s.v1SchemaText = replaceAll(readWholeFile(v10), PLCOPEN_V10_NS, PLCOPEN_V201_NS);
    s.v1SchemaPath = v10;
    xmlbinding::quietXmlErrors();

    _updateTextClasses();
    _updateProjectClass();
    _updateContentHeaderClasses();
    _updateInstancesClasses();
    _updateTypesClasses();
    _updateConnectionClasses();
    _updatePouClasses();
    _updateValueClasses();
    _updateRenameClasses();
    // Shared graphic operations first, so that each element's own win.
    _updateGraphicClasses();
    _updateFbdClasses();
    _updateLdClasses();
    _updateSfcClasses();
    _updateSearchClasses();
    _updateActionTransitionClasses();
}

} // namespace

std::string LoadPouProjectTemplate(const std::string &pous) { return splice(kLoadPouProjectTemplate, pous); }

// Both texts go in without escaping: bodyType must be a tag name such as FBD, and the instances
// must be well-formed XML.
std::string LoadPouInstancesProjectTemplate(const std::string &bodyType, const std::string &instances)
{
    std::string pou = "\n<pou name=\"paste_pou\" pouType=\"program\">\n  <body>\n    <" + bodyType + ">";
    pou += instances;
    pou += "</" + bodyType + ">\n  </body>\n</pou>";
    return LoadPouProjectTemplate(pou);
}

// Symbolic links are resolved first, so the neighbours are sought beside the real file.
// "/opt/app/conv" with the names "plcopen" and "a.xsd" gives "/opt/app/plcopen/a.xsd". A path that
// realpath cannot resolve is used as given, and one without a slash counts as lying in ".".
std::string AbsNeighbourFile(const std::string &file, const std::vector<std::string> &names)
{
    char buf[PATH_MAX];
    std::string path = realpath(file.c_str(), buf) ? std::string(buf) : file;
    size_t slash = path.rfind('/');
    std::string out = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
    for (const std::string &n : names)
        out += "/" + n;
    return out;
}

// Only the first call does any work. A later call ignores its folder argument, and after a failure
// it throws the stored message again instead of retrying.
void SetUpModel(const std::string &schemaFolder)
{
    ModelState &s = state();
    if (s.done) {
        if (!s.error.empty())
            throw std::runtime_error(s.error);
        return;
    }
    // Set before the work starts, so a call that comes back here during the set-up returns instead
    // of recursing.
    s.done = true;
    try {
        runSetUp(schemaFolder);
    } catch (const std::exception &e) {
        s.error = e.what();
        // An empty message would make the next call take the failed set-up for a success.
        if (s.error.empty())
            s.error = "PLCopen model set-up failed";
        throw;
    }
}

xmlbinding::XMLClassParser &PLCOpenParser()
{
    ModelState &s = state();
    if (!s.parser) {
        SetUpModel();
        if (!s.parser)
            throw std::runtime_error(s.error.empty() ? "PLCopen model not set up" : s.error);
    }
    return *s.parser;
}

// Used by the loader only.
bool ValidatesAsVersion10(const Element &root, std::string *message);
// Throws if the 1.0 schema does not compile, on this and later calls. Returns false for a null
// root or before any set-up; `message` is written only when validation ran and did not succeed.
bool ValidatesAsVersion10(const Element &root, std::string *message)
{
    ModelState &s = state();
    if (!s.v1Compiled && !s.v1SchemaPath.empty()) {
        s.v1Compiled = true;
        xmlbinding::quietXmlErrors();
        xmlSchemaParserCtxtPtr pctxt = xmlSchemaNewMemParserCtxt(s.v1SchemaText.data(), int(s.v1SchemaText.size()));
        s.v1Schema = pctxt ? xmlSchemaParse(pctxt) : nullptr;
        if (pctxt)
            xmlSchemaFreeParserCtxt(pctxt);
        // The parser context reads the schema from this buffer in place, so the text may go only
        // after parsing. Swapping with an empty string also gives back the memory.
        std::string().swap(s.v1SchemaText);
    }
    if (s.v1Compiled && !s.v1Schema)
        throw std::runtime_error("Cannot compile the PLCopen 1.0 schema \"" + s.v1SchemaPath + "\"");
    if (!s.v1Schema || root.isNull())
        return false;
    xmlSchemaValidCtxtPtr vctxt = xmlSchemaNewValidCtxt(s.v1Schema);
    if (!vctxt)
        return false;
    // The empty handler swallows the individual errors; only the return code is used.
    xmlSchemaSetValidStructuredErrors(
        vctxt, [](void *, xmlErrorPtr) {}, nullptr);
    // Checks the whole document that root belongs to, not just the part below root. Zero means
    // valid; both validation errors and internal failures are non-zero.
    int rc = xmlSchemaValidateDoc(vctxt, root.node()->doc);
    xmlSchemaFreeValidCtxt(vctxt);
    if (rc != 0 && message)
        *message = "not a PLCopen 1.0 document";
    return rc == 0;
}

} // namespace plcopen
