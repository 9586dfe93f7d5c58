// Reducers of the XML Schema elements: each turns one extracted schema element
// (its converted attributes and extracted children) into the reader's record.
#pragma once

#include "XSDClassFactory.h"

#include <string>

namespace xsd {

using Reducer = Value (*)(ClassFactory &factory, const RecordPtr &attributes, const ListPtr &elements);

// Annotations, facets, lists and unions.
Value ReduceAppInfo(ClassFactory &factory, const RecordPtr &attributes, const ListPtr &elements);
Value ReduceDocumentation(ClassFactory &factory, const RecordPtr &attributes, const ListPtr &elements);
Value ReduceAnnotation(ClassFactory &factory, const RecordPtr &attributes, const ListPtr &elements);
// A reducer value (makeReducer) for one facet kind.
Value GenerateFacetReducing(const std::string &facetname, bool canbefixed);
Value ReduceList(ClassFactory &factory, const RecordPtr &attributes, const ListPtr &elements);
Value ReduceUnion(ClassFactory &factory, const RecordPtr &attributes, const ListPtr &elements);

// Simple types and restrictions.
Value ReduceSimpleType(ClassFactory &factory, const RecordPtr &attributes, const ListPtr &elements);
Value ReduceRestriction(ClassFactory &factory, const RecordPtr &attributes, const ListPtr &elements);

// Attributes.
Value ReduceAttribute(ClassFactory &factory, const RecordPtr &attributes, const ListPtr &elements);
Value ReduceAttributeGroup(ClassFactory &factory, const RecordPtr &attributes, const ListPtr &elements);
Value ReduceAnyAttribute(ClassFactory &factory, const RecordPtr &attributes, const ListPtr &elements);
// The attribute members among reduced child records, groups expanded.
ListPtr ExtractAttributes(ClassFactory &factory, const ListPtr &elements, const Value &base = Value());

// Complex types.
Value ReduceComplexType(ClassFactory &factory, const RecordPtr &attributes, const ListPtr &elements);
Value ReduceSimpleContent(ClassFactory &factory, const RecordPtr &attributes, const ListPtr &elements);
Value ReduceComplexContent(ClassFactory &factory, const RecordPtr &attributes, const ListPtr &elements);
Value ReduceExtension(ClassFactory &factory, const RecordPtr &attributes, const ListPtr &elements);
Value ReduceAny(ClassFactory &factory, const RecordPtr &attributes, const ListPtr &elements);

// Identity constraints.
Value ReduceUnique(ClassFactory &factory, const RecordPtr &attributes, const ListPtr &elements);
Value ReduceKey(ClassFactory &factory, const RecordPtr &attributes, const ListPtr &elements);
Value ReduceKeyRef(ClassFactory &factory, const RecordPtr &attributes, const ListPtr &elements);
Value ReduceSelector(ClassFactory &factory, const RecordPtr &attributes, const ListPtr &elements);
Value ReduceField(ClassFactory &factory, const RecordPtr &attributes, const ListPtr &elements);

// Element declarations and model groups.
Value ReduceElement(ClassFactory &factory, const RecordPtr &attributes, const ListPtr &elements);
Value ReduceSequence(ClassFactory &factory, const RecordPtr &attributes, const ListPtr &elements);
Value ReduceChoice(ClassFactory &factory, const RecordPtr &attributes, const ListPtr &elements);
Value ReduceAll(ClassFactory &factory, const RecordPtr &attributes, const ListPtr &elements);
Value ReduceGroup(ClassFactory &factory, const RecordPtr &attributes, const ListPtr &elements);

// The schema root and the inclusion of other schema files.
Value ReduceSchema(ClassFactory &factory, const RecordPtr &attributes, const ListPtr &elements);
Value ReduceInclude(ClassFactory &factory, const RecordPtr &attributes, const ListPtr &elements);
Value ReduceImport(ClassFactory &factory, const RecordPtr &attributes, const ListPtr &elements);
Value ReduceRedefine(ClassFactory &factory, const RecordPtr &attributes, const ListPtr &elements);

// Deep equality of two reduced records (functions compare equal to functions).
bool CompareSchema(const Value &schema, const Value &reference);

} // namespace xsd
