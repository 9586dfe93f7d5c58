// Small helpers shared by the reducers.
#pragma once

#include "Errors.h"
#include "Models.h"
#include "Value.h"

#include <string>

namespace xsd {

inline xmlbinding::ListPtr listOf(const xmlbinding::Value &v)
{
    return v.isList() ? v.toList() : xmlbinding::makeList();
}

inline std::string textOf(const xmlbinding::Value &v) { return v.isText() ? v.toText() : std::string(); }

// Copies every field of the attribute map over the record, except `skip`.
inline void copyAttributes(
    const xmlbinding::RecordPtr &record, const xmlbinding::RecordPtr &attributes, const char *skip = nullptr)
{
    if (!attributes)
        return;
    for (const auto &[name, value] : attributes->fields())
        if (!skip || name != skip)
            record->set(name, value);
}

inline bool isUnbounded(const xmlbinding::Value &v) { return v.isText() && v.toText() == "unbounded"; }

inline bool recordIs(const xmlbinding::Value &v, int kind) { return v.isRecord() && v.toRecord()->isKind(kind); }

// The record of a reference ("ref") to a named group or attribute group.
inline xmlbinding::RecordPtr referenceRecord(
    const char *type, const xmlbinding::RecordPtr &attributes, const xmlbinding::ListPtr &annotations)
{
    xmlbinding::RecordPtr r = xmlbinding::makeRecord(xmlbinding::Value(type));
    r->set("ref", attributes->get("ref"));
    r->set("doc", xmlbinding::Value(annotations));
    return r;
}

} // namespace xsd
