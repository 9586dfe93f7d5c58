// The members the converter reads of nearly every element of a project,
// each resolved once per element class (see xmlbinding::MemberRead).
#pragma once

#include "MemberRead.h"

namespace plcopen::reads {

using xmlbinding::MemberRead;

// These are inline variables, so every source file that includes the header shares one object per
// member, along with what it has resolved. Passing one to childOf or childrenOf selects the
// MemberRead overload and skips the lookup by name that the string overloads do. The quoted text,
// not the identifier, decides which member is read. The nested namespace keeps short names such as
// x, y and name apart from locals.
inline const MemberRead address("address");
inline const MemberRead body("body");
inline const MemberRead connectionPointIn("connectionPointIn");
inline const MemberRead connectionPointOut("connectionPointOut");
inline const MemberRead constant("constant");
inline const MemberRead content("content");
inline const MemberRead edge("edge");
inline const MemberRead executionOrderId("executionOrderId");
inline const MemberRead expression("expression");
inline const MemberRead formalParameter("formalParameter");
inline const MemberRead inOutVariables("inOutVariables");
inline const MemberRead inputVariables("inputVariables");
inline const MemberRead instanceName("instanceName");
inline const MemberRead localId("localId");
inline const MemberRead name("name");
inline const MemberRead negated("negated");
inline const MemberRead nonretain("nonretain");
inline const MemberRead outputVariables("outputVariables");
inline const MemberRead position("position");
inline const MemberRead refLocalId("refLocalId");
inline const MemberRead retain("retain");
inline const MemberRead storage("storage");
inline const MemberRead typeName("typeName");
inline const MemberRead variable("variable");
inline const MemberRead x("x");
inline const MemberRead y("y");

} // namespace plcopen::reads
