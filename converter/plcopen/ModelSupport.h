// Helpers shared by the model's operation files.
#pragma once

#include "ElementClass.h"
#include "Errors.h"
#include "MemberRead.h"
#include "PLCOpenModel.h"

#include <functional>
#include <string>
#include <vector>

namespace plcopen {

using xmlbinding::Args;
using xmlbinding::List;
using xmlbinding::ListPtr;
using xmlbinding::ValueError;

// Argument i, or none when the caller left it out.
inline Value arg(const Args &args, size_t i) { return i < args.size() ? args[i] : Value(); }
inline Element self(const Args &args) { return args.at(0).toElement(); }

// A child element read through the generated member, or a null element.
Element childOf(const Element &e, const std::string &name);
Element childOf(const Element &e, const xmlbinding::MemberRead &member);
// A member that may hold one element or a list of them, as a vector.
std::vector<Element> elementsOf(const Value &v);
std::vector<Element> childrenOf(const Element &e, const std::string &name);
std::vector<Element> childrenOf(const Element &e, const xmlbinding::MemberRead &member);
std::optional<std::string> textOf(const Value &v);
std::string textOr(const Value &v, const std::string &fallback = {});

// Search paths: the parent path passed in (or empty), extended by items.
List pathOf(const Value &v);
List extended(List path, std::initializer_list<Value> items);
void appendAll(List &to, const Value &from);
// The path with its last item, an owner's tag such as "C::Config0", replaced
// by `kind` followed by the owner's name, "::" and `name`.
List replaceLastTag(const Value &path, const std::string &kind, const std::string &name);

// XPath with the parser's namespace map.
std::vector<Element> PLCOpen_XPath(const Element &context, const std::string &expression);
// The element children in the PLCopen namespace with the local name, in
// document order: what "ppx:<local>" selects, without compiling an XPath.
std::vector<Element> PLCOpenChildren(const Element &e, const char *local);
// Whether the node is an element in the PLCopen namespace with the local name.
bool IsPLCOpenElement(const xmlNode *node, const char *local);
// What point.call("getconnections") lists, without the call for the
// operation connection points are given.
std::vector<Element> PointConnections(const Element &point);
// What body.call("getcontentInstances") lists, without the call for the
// operation bodies are given.
std::vector<Element> BodyInstances(const Element &body);

Element CreateElement(const std::string &name, const std::optional<std::string> &parent = {});
// The class the parser holds for a name and parent, or null.
xmlbinding::ClassPtr ClassOf(const std::string &name, const std::optional<std::string> &parent = {});
bool IsInstanceOf(const Element &e, const std::string &name, const std::optional<std::string> &parent = {});

using Op = std::function<Value(const Args &)>;
// Attaches op under name to the class of (name, parent) when it exists.
void Attach(const xmlbinding::ClassPtr &cls, const std::string &name, Op op);

std::string upper(std::string s);
// The text as a regular expression that matches it literally.
std::string EscapedLiteral(const std::string &text);

// The variable lists of a POU's interface, in order; none without one.
std::vector<Element> InterfaceLists(const Element &pou);

// The first body of a POU, action or transition, or a null element.
inline Element BodyOf(const Element &owner) { return childOf(owner, "body"); }
// Calls bodyOp on the owner's body with the caller's arguments; `none` is the
// result when there is no body.
Op ForwardToBody(const std::string &bodyOp, Value none);
// Fails unless `type` names one of the five body languages.
void CheckBodyType(const std::string &type);
// The body type and the instance, text and execution-order operations that a
// POU, an action and a transition hand to their body alike.
void AttachBodyForwards(const xmlbinding::ClassPtr &cls);

// Attachment steps, one per file.
void _updateProjectClass();
void _updateTypesClasses();
void _updateInstancesClasses();
void _updateContentHeaderClasses();
void _updatePouClasses();
void _updateValueClasses();
void _updateTextClasses();
void _updateConnectionClasses();
void _updateRenameClasses();

} // namespace plcopen

namespace plcopen {
std::vector<std::string> extractValues(const std::string &values);
bool TextHasWord(const std::string &text, const std::string &word);
std::string RenameWord(const std::string &text, const std::string &oldName, const std::string &newName);
} // namespace plcopen

namespace plcopen {
void _updateSearchClasses();
} // namespace plcopen

namespace plcopen {
void _updateGraphicClasses();
} // namespace plcopen

namespace plcopen {
void _updateActionTransitionClasses();
} // namespace plcopen
