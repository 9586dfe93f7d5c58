// Pieces of a generated class: the structure pattern and the generators of
// its member operations.
#pragma once

#include "ClassFactory.h"
#include "ElementClass.h"
#include "Value.h"

#include <string>
#include <utility>

namespace xmlbinding {

// True when maxOccurs is "unbounded" or greater than 1.
bool isRepeated(const Value &maxOccurs);

std::string ComputeMultiplicity(const std::string &name, const Record &infos);
// The pattern text (ends with "$"); ValueError "XSD structure not yet supported!".
std::string GetStructurePatternText(const Record &classinfos);
RegexPtr GetStructurePattern(const Record &classinfos);

// The member read hook and its lookups for one name done once (see
// ReadResolver), over the same member tables.
std::pair<GetattrFn, ReadResolver> generateReadMethods(
    ClassFactory &factory, const ClassPtr &class_definition, const RecordPtr &classinfos);
SetattrFn generateSetattrMethod(ClassFactory &factory, const ClassPtr &class_definition, const RecordPtr &classinfos);

Function generateInitMethod(ClassFactory &factory, const RecordPtr &classinfos);
Function generateSetMethod(const std::string &attr);
Function generateGetMethod(const std::string &attr);
Function generateAddMethod(const std::string &attr, ClassFactory &factory, const RecordPtr &infos);
Function generateDeleteMethod(const std::string &attr);
Function generateAppendMethod(
    const std::string &attr, const Value &maxOccurs, ClassFactory &factory, const RecordPtr &infos);
Function generateInsertMethod(
    const std::string &attr, const Value &maxOccurs, ClassFactory &factory, const RecordPtr &infos);
Function generateRemoveMethod(const std::string &attr, const Value &minOccurs);
Function generateCountMethod(const std::string &attr);

Function generateGetChoicesMethod(const ListPtr &choice_types);
Function generateSetChoiceByTypeMethod(ClassFactory &factory, const ListPtr &choice_types);
Function generateAppendChoiceByTypeMethod(const Value &maxOccurs, ClassFactory &factory, const ListPtr &choice_types);
Function generateInsertChoiceByTypeMethod(const Value &maxOccurs, ClassFactory &factory, const ListPtr &choice_types);

Value gettypeinfos(const std::string &name, const Value &facets);
Function generateGetElementAttributes(ClassFactory &factory, const RecordPtr &classinfos);
Function generateGetElementInfos(ClassFactory &factory, const RecordPtr &classinfos);
Function generateSetElementValue(ClassFactory &factory, const RecordPtr &classinfos);

// Function value that creates a new element of the class through the parser.
Value generateClassCreateFunction(ClassFactory &factory, const ClassPtr &class_definition);

} // namespace xmlbinding
