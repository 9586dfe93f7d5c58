// Runs the project walk in process over a project text or file.
#pragma once

#include "GenerateCurrentProgram.h"
#include "PLCGenException.h"
#include "PLCOpenModel.h"
#include "StdLibrary.h"

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace walktest {

// Binary mode keeps line ends as they are in the file. A file that cannot be opened gives an empty
// string, not an error.
inline std::string ReadFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Built once, on the first call, and kept until the program ends, so references and pointers into
// it stay valid. That call also sets up the plcopen model, which is why Load calls it and drops
// the result.
inline const plcconv::StdLibrary &Library()
{
    static const std::unique_ptr<plcconv::StdLibrary> library = [] {
        const std::string data = std::string(NOXA_SOURCE_DIR) + "/platform/data/xml2bin/pouconv/plcopen";
        plcopen::SetUpModel(data);
        return plcconv::BuildStdLibrary(data, plcconv::ReadModelBlockLibrary);
    }();
    return *library;
}

// A project document holding the given data types, POUs and configurations.
inline std::string ProjectXml(const std::string &pous, const std::string &dataTypes = {},
    const std::string &configurations = "<configuration name=\"config\"><resource name=\"res\"/></configuration>")
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<project xmlns=\"http://www.plcopen.org/xml/tc6_0201\" xmlns:xhtml=\"http://www.w3.org/1999/xhtml\">\n"
           "<fileHeader companyName=\"noxa\" productName=\"test\" productVersion=\"1\" "
           "creationDateTime=\"2026-01-01T00:00:00\"/>\n"
           "<contentHeader name=\"t\"><coordinateInfo><fbd><scaling x=\"1\" y=\"1\"/></fbd>"
           "<ld><scaling x=\"1\" y=\"1\"/></ld><sfc><scaling x=\"1\" y=\"1\"/></sfc></coordinateInfo></contentHeader>\n"
           "<types><dataTypes>"
        + dataTypes + "</dataTypes><pous>" + pous + "</pous></types>\n<instances><configurations>" + configurations
        + "</configurations></instances>\n</project>\n";
}

// A POU with an ST body.
inline std::string StPou(
    const std::string &name, const std::string &type, const std::string &body, const std::string &interface = {})
{
    // The body is wrapped in CDATA, so comparison signs and ampersands in ST code need no
    // escaping; it must not contain the sequence that ends a CDATA section. The interface is
    // inserted as XML.
    return "<pou name=\"" + name + "\" pouType=\"" + type + "\"><interface>"
        + interface + "</interface><body><ST><xhtml:p><![CDATA[" + body + "]]></xhtml:p></ST></body></pou>";
}

// When fatal is set, text and table are still empty, while errors, warnings and log keep what was
// gathered before the stop.
struct Run
{
    std::string text;
    std::string table;
    std::vector<std::string> errors, warnings, log, printed;
    std::string fatal;
};

// A controller that has opened the given, already loaded project.
inline std::unique_ptr<plcconv::PLCControler> ControlerOf(const xmlbinding::Element &project)
{
    // The loader ignores the path it is given and hands back the captured project, so the file
    // name used below need not exist.
    auto controler = std::make_unique<plcconv::PLCControler>(
        [project](const std::string &) {
            plcconv::LoadOutcome o;
            o.loaded = true;
            o.project = project;
            return o;
        },
        nullptr, &Library().StdBlckDct);
    controler->OpenXMLFile("plc.xml");
    return controler;
}

inline Run Convert(const xmlbinding::Element &project)
{
    Run run;
    const auto controler = ControlerOf(project);
    // Only PLCGenException becomes part of the result; any other exception passes on to the test.
    try {
        auto [chunks, table] = plcgen::GenerateCurrentProgram(
            *controler, project, run.errors, run.warnings, [&](const std::string &t) { run.log.push_back(t); },
            [&](const std::string &t) { run.printed.push_back(t); });
        run.text = plcgen::ChunksToText(chunks);
        run.table = table.text();
    } catch (const plcgen::PLCGenException &e) {
        run.fatal = e.what();
    }
    return run;
}

// The error that comes with the element is dropped here. A test that needs the reason for a
// refusal calls LoadProjectXML itself.
inline xmlbinding::Element Load(const std::string &xml)
{
    Library();
    return plcopen::LoadProjectXML(xml).first;
}

inline Run ConvertXml(const std::string &xml) { return Convert(Load(xml)); }

} // namespace walktest
