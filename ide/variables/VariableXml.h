// The PLCopen "variable" element of one variable.
#pragma once

#include <QDomElement>
#include <QString>

#include "foundation/XmlOut.h"

class PartlyReadFile;
class Variable;

// True for the twenty elementary type names that are written as their own element.
bool isElementaryTypeName(const QString &type);

// Writes the type of a variable into a "type" (or "baseType") element: an elementary
// type as its own element, a string with its length as "string" with "length", anything
// else as "derived".
void writeTypeContent(QDomElement &typeElement, const QString &type);
void writeTypeContent(const XmlOut &typeElement, const QString &type);
// The type text of the element in a "type" (or "baseType") element, as writeTypeContent
// writes it.
QString readTypeContent(const QDomElement &content);

// An array value as Structured Text writes it: [1, 2(0), [3, 4]].
QString arrayValueText(const QDomElement &arrayValue);

// The variable element, its initial value left out when the caller writes one of its own.
XmlOut writeVariable(const XmlOut &parent, const Variable &variable, const QString &tag, bool withInitialValue);
QDomElement writeVariableElement(const QDomElement &parent, const Variable &variable, const QString &tag);

// The text of a variable's comment ("documentation"), in CDATA sections or plain, in its
// one paragraph ("xhtml:p") or without one. False when it holds more (several
// paragraphs, markup inside one): the text is then all of its text run together.
bool readCommentText(const QDomElement &documentation, QString *text);
// Notes what of a variable element its reader does not take: an element other than its
// type, initial value and comment, or a comment that is more than text.
void noteUnreadVariableParts(const QDomElement &variable, PartlyReadFile &notes);

// The shared "globalVars" section with retain="true" or constant="true" of a resource,
// created when missing after the other lists and before the first task, where the
// PLCopen schema wants variable lists.
QDomElement sharedVarsSection(QDomNode resource, const QString &attribute);

// The "externalVars" section of a POU's interface that the project writes at every
// save for the globals its body uses: no part of the POU's own variables.
bool isUsedGlobalsSection(const QDomElement &section);
QString usedGlobalsListType();
