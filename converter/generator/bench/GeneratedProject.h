// Generated PLCopen projects of growing size for the converter's benchmarks:
// n function blocks with FBD bodies (`groups` groups of 4 elements each), one
// program that calls them all from its ST body, n/10 data types and a
// configuration.
#pragma once

#include <string>

namespace benchprojects {

// `groups` groups of two input variables, an ADD block and an output variable.
inline std::string FbdBlock(int index, int groups = 15)
{
    std::string vars, body;
    // A group takes four consecutive ids starting at g * 4 + 1, so group 2 has 9 and 10 for the
    // inputs, 11 for the block and 12 for the output. Ids therefore stay unique within the body
    // and start at 1. Each group also sits 40 units lower than the one before.
    for (int g = 0; g < groups; ++g) {
        const std::string n = std::to_string(g);
        vars += "<variable name=\"a" + n
            + "\"><type><INT/></type></variable>"
              "<variable name=\"b"
            + n
            + "\"><type><INT/></type></variable>"
              "<variable name=\"r"
            + n + "\"><type><INT/></type></variable>";
        const int id = g * 4 + 1;
        const std::string y = std::to_string(g * 40);
        // The connections are written at the receiving end: the block's IN1 and IN2 refer to id
        // and id + 1, and the output variable refers to id + 2 through its OUT pin. Changing the
        // id scheme means changing these references with it, or the groups are no longer wired as
        // r = a + b.
        body += "<inVariable localId=\"" + std::to_string(id) + "\"><position x=\"10\" y=\"" + y
            + "\"/><connectionPointOut/><expression>a" + n
            + "</expression></inVariable>"
              "<inVariable localId=\""
            + std::to_string(id + 1) + "\"><position x=\"10\" y=\"" + y + "\"/><connectionPointOut/><expression>b" + n
            + "</expression></inVariable>"
              "<block localId=\""
            + std::to_string(id + 2) + "\" typeName=\"ADD\"><position x=\"100\" y=\"" + y
            + "\"/><inputVariables>"
              "<variable formalParameter=\"IN1\"><connectionPointIn><connection refLocalId=\""
            + std::to_string(id)
            + "\"/></connectionPointIn></variable>"
              "<variable formalParameter=\"IN2\"><connectionPointIn><connection refLocalId=\""
            + std::to_string(id + 1)
            + "\"/></connectionPointIn></variable>"
              "</inputVariables><inOutVariables/><outputVariables><variable formalParameter=\"OUT\">"
              "<connectionPointOut/></variable></outputVariables></block>"
              "<outVariable localId=\""
            + std::to_string(id + 3) + "\"><position x=\"200\" y=\"" + y
            + "\"/><connectionPointIn><connection refLocalId=\"" + std::to_string(id + 2)
            + "\" formalParameter=\"OUT\"/></connectionPointIn><expression>r" + n + "</expression></outVariable>";
    }
    // The name "fb" plus index is the one the main program uses as the type of its instances, so
    // both places must change together.
    return "<pou name=\"fb" + std::to_string(index) + "\" pouType=\"functionBlock\"><interface><localVars>" + vars
        + "</localVars></interface><body><FBD>" + body + "</FBD></body></pou>";
}

// The text depends only on the two arguments, since even the creation time in the header is fixed,
// so runs with equal arguments work on identical input. With zero blocks the result still has the
// main program and its task, but no instances or calls.
inline std::string GeneratedProject(int blocks, int groups = 15)
{
    std::string types, pous, vars, calls;
    // Integer division: 25 blocks give 2 data types, and fewer than 10 give none. No generated
    // variable uses these types.
    for (int t = 0; t < blocks / 10; ++t)
        types += "<dataType name=\"T" + std::to_string(t) + "\"><baseType><INT/></baseType></dataType>";
    for (int i = 0; i < blocks; ++i) {
        // One index ties three things together: for i = 3, the block fb3, the variable i3 of that
        // type in main, and the call "i3();" in main's body.
        pous += FbdBlock(i, groups);
        vars += "<variable name=\"i" + std::to_string(i) + "\"><type><derived name=\"fb" + std::to_string(i)
            + "\"/></type></variable>";
        calls += "i" + std::to_string(i) + "(); (* fb" + std::to_string(i) + " *)\n";
    }
    // Puts main ahead of the function blocks it instantiates, so a reader of the project meets the
    // types fb0, fb1 and so on before their definitions. The CDATA section keeps the line feeds
    // and needs no escaping of the ST text.
    pous = "<pou name=\"main\" pouType=\"program\"><interface><localVars>" + vars
        + "</localVars></interface><body><ST><xhtml:p><![CDATA[" + calls + "]]></xhtml:p></ST></body></pou>" + pous;
    // The xhtml prefix has to be declared on the root because main's body uses it, and the task's
    // typeName must equal the POU name "main".
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<project xmlns=\"http://www.plcopen.org/xml/tc6_0201\" xmlns:xhtml=\"http://www.w3.org/1999/xhtml\">"
           "<fileHeader companyName=\"noxa\" productName=\"bench\" productVersion=\"1\" "
           "creationDateTime=\"2026-01-01T00:00:00\"/>"
           "<contentHeader name=\"bench\"><coordinateInfo><fbd><scaling x=\"1\" y=\"1\"/></fbd>"
           "<ld><scaling x=\"1\" y=\"1\"/></ld><sfc><scaling x=\"1\" y=\"1\"/></sfc></coordinateInfo>"
           "</contentHeader><types><dataTypes>"
        + types + "</dataTypes><pous>" + pous
        + "</pous></types><instances><configurations><configuration name=\"config\"><resource name=\"res\">"
          "<task name=\"cycle\" interval=\"T#20ms\" priority=\"0\"><pouInstance name=\"instance0\" "
          "typeName=\"main\"/></task></resource></configuration></configurations></instances></project>";
}

} // namespace benchprojects
