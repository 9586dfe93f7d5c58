/*
 * Builds projects in memory, serializes them and checks the bytes with libxml2 against the PLCopen
 * schema. validate() returns the list of complaints, so comparing it with an empty QStringList
 * makes a failing test print each message with its line. The file-level schemaErrors links
 * validate() and the libxml2 callback, so two validations must not overlap.
 */
#include <gtest/gtest.h>

#include <libxml/parser.h>
#include <libxml/xmlschemas.h>

#include "variables/GlobalVariableTableManager.h"
#include "variables/LocalVarTableManager.h"
#include "project/PlcDocumentFile.h"
#include "project/ProjectFolders.h"
#include "project/TaskConfig.h"
#include "project/TaskConfigManager.h"
#include "TestSupport.h"
#include "project/VarBranchManagers.h"
#include "variables/Variable.h"
#include "project/plc_pou.h"

namespace {
QStringList schemaErrors;

// libxml2 calls this once per structured error. Its messages end in a newline, which trimmed()
// removes before the line number is appended.
void collectError(void *, xmlErrorPtr error)
{
    schemaErrors << QString::fromUtf8(error->message).trimmed() + QStringLiteral(" (line %1)").arg(error->line);
}

// Validates against the converter's own schema, as the converter does before it reads a project.
QStringList validate(const QByteArray &document)
{
    // The test validates twice, and errors left from the first call would fail the second.
    schemaErrors.clear();
    const QByteArray schemaPath
        = QByteArray(NOXA_SOURCE_DIR) + "/platform/data/xml2bin/pouconv/plcopen/tc6_xml_v201.xsd";
    xmlSchemaParserCtxtPtr parser = xmlSchemaNewParserCtxt(schemaPath.constData());
    xmlSchemaPtr schema = xmlSchemaParse(parser);
    // The schema does not depend on its parser context, so the context is freed before the early
    // return below.
    xmlSchemaFreeParserCtxt(parser);
    if (!schema)
        return {QStringLiteral("schema not readable")};
    xmlDocPtr doc = xmlReadMemory(document.constData(), document.size(), "plc.xml", nullptr, XML_PARSE_NONET);
    xmlSchemaValidCtxtPtr context = xmlSchemaNewValidCtxt(schema);
    xmlSchemaSetValidStructuredErrors(context, collectError, nullptr);
    // The schema check returns a positive number for an invalid document and a negative one for an
    // internal error. Either adds an entry, so a failure without a structured message still gives
    // a non-empty list.
    if (!doc || xmlSchemaValidateDoc(context, doc) != 0)
        schemaErrors << QStringLiteral("not valid");
    // The validation context refers to the schema and is therefore freed before it.
    xmlSchemaFreeValidCtxt(context);
    xmlFreeDoc(doc);
    xmlSchemaFree(schema);
    return schemaErrors;
}
} // namespace

TEST(SchemaValidation, WrittenProjectsValidate)
{
    // Declared before the project, which is given its address, so that it is destroyed after it.
    PouInterfaceStore store;
    std::unique_ptr<Project> project(Project::createNew(nullptr, &store));
    EXPECT_EQ(validate(PlcDocumentFile::serialize(project->document())), QStringList());

    auto *fc = static_cast<PlcFc *>(project->addLdFunction("Scale"));
    fc->setReturnType("Ratio");
    fc->addVariable("x", "REAL");
    fc->variableTableManager()->variableAt(0)->setVarClass("VAR_INPUT");
    fc->setDocumentation("scales");
    PlcPou *fb = project->addCfcFunctionBlock("Motor");
    fb->addVariable("t", "TON");
    fb->variableTableManager()->variableAt(0)->setInitValue("x");
    addArrayVariable(fb, "buf", {{0, 3}, {1, 2}}, "Motor2");
    PlcPou *program = project->addCfcProgram("Line");
    program->addVariableWithAddress("lamp", "BOOL", "%QX0.1");
    project->taskConfigManager()->addTask("alarm", TaskConfig::InterruptTask, "", "go")->programsRef() << "Line";
    GlobalVariableTableManager *second = project->globalRootManager()->createVarTable();
    Variable *level = second->createVariable("level");
    level->setType("INT");
    level->setInitValue("3");
    level->setDescription("tank level");
    second->insertVariable(level, -1);
    writeProjectFolders(project->foldersElement(), {{"Drives", {}, {"Motor"}}});
    project->save();
    EXPECT_EQ(validate(PlcDocumentFile::serialize(project->document())), QStringList());
}
