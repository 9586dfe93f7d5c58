// The class factory of XML Schema documents: reads the schema root through the
// schema-language table, reduces it into definition tables and reduces named
// top-level declarations on demand when they are referred to before their turn.
#pragma once

#include "ClassFactory.h"
#include "XMLClassParser.h"

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace xsd {

using xmlbinding::ClassFactory;
using xmlbinding::ListPtr;
using xmlbinding::RecordPtr;
using xmlbinding::SchemaNodePtr;
using xmlbinding::Value;

class XSDClassFactory : public ClassFactory
{
public:
    XSDClassFactory(SchemaNodePtr document, std::optional<std::string> filepath = {}, bool debug = false);

    void ParseSchema() override;

    // Record of a qualified name; None for a declaration that refers back to
    // itself while it is being reduced. kind: a TypeKind, or -1 for any.
    Value FindSchemaElement(const std::string &element_name, int element_type = -1);
    // Reduces the first top-level declaration of that name and kind.
    Value CreateSchemaElement(const std::string &element_name, int element_type);

    // The extracted schema root.
    Value Schema;

    // Schema-wide defaults, set by the schema reducer.
    Value AttributeFormDefault, ElementFormDefault, BlockDefault, FinalDefault;

    // Files whose reading is under way, this one and its including files:
    // an include that names one of them would never end.
    std::vector<std::string> IncludeChain;

    // A declaration reduced on demand is not reduced again in its turn (off:
    // every declaration is reduced in its turn too, as a check of the reuse).
    bool ReuseReductions = true;
    size_t ReusedReductions = 0;

private:
    bool ReducedBefore(const xmlbinding::ExtractedElement &element, Value &result) override;

    // Times a declaration was found circular: a reduction during which none
    // was found is the one its turn would give.
    size_t m_circular = 0;
    // By extracted declaration, kept alive so that no other takes its address.
    std::map<const xmlbinding::ExtractedElement *, std::pair<std::shared_ptr<const xmlbinding::ExtractedElement>, Value>>
        m_reduced;
};

// The reader's view of the factory a reducer receives.
XSDClassFactory &xsdFactory(ClassFactory &factory);

// A parser bound to the classes of a schema file; the working folder is the
// schema's folder while the parser is made and is restored afterwards.
xmlbinding::XMLClassParserPtr GenerateParserFromXSD(const std::string &filepath);
xmlbinding::XMLClassParserPtr GenerateParserFromXSDstring(const std::string &xsdstring);

} // namespace xsd
