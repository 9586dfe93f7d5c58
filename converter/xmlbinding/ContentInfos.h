// Type records of special contents: wildcard text, empty tags, choices; type
// resolution and the initial children of new elements.
#pragma once

#include "ClassFactory.h"
#include "Value.h"

#include <string>
#include <utility>
#include <vector>

namespace xmlbinding {

using ContentChoices = std::vector<std::pair<std::string, RecordPtr>>;

// Compiled XPath expression over an element's children, held in records.
class CompiledXPath : public ValueObject
{
public:
    CompiledXPath(std::string path, NamespaceMap namespaces);
    const std::string &path() const { return m_path; }
    std::vector<Element> operator()(const Element &context) const;

private:
    struct Name
    {
        std::string uri;
        std::string local;
    };
    std::string m_path;
    NamespaceMap m_namespaces;
    // The names of a plain union of child names ("a|p:b"), read once.
    bool m_names = false;
    std::vector<Name> m_union;
};

RecordPtr GenerateAnyInfos(const RecordPtr &infos);
RecordPtr GenerateTagInfos(const RecordPtr &infos);
// A qualified type name is resolved by the factory; a record passes unchanged.
Value FindTypeInfos(ClassFactory &factory, const Value &infos);
// Resolves a member's type field in place; ValueError when it names no type.
RecordPtr resolveField(ClassFactory &factory, const RecordPtr &member, const char *field);
std::vector<Element> GetElementInitialValue(ClassFactory &factory, const RecordPtr &infos);
RecordPtr GetContentInfos(const std::string &name, const List &choices);
ContentChoices ComputeContentChoices(ClassFactory &factory, const std::string &name, const RecordPtr &infos);
RecordPtr GenerateContentInfos(ClassFactory &factory, const std::string &name, const ContentChoices &choices);

// Any-content operations, for the member read and write.
Value ExtractAny(const RecordPtr &anyinfos, const Element &tree);
void GenerateAny(const RecordPtr &anyinfos, const Element &tree, const Value &value);

} // namespace xmlbinding
