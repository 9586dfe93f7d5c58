// A string type with its declared length, "STRING[n]": at most n characters, the rest
// cut. The controller's strings hold 126 characters at most.
#pragma once

#include <QString>

constexpr int maxStringLength = 126;

// The length that a type text "STRING[n]" declares; 0 for any other type text, one
// whose length is out of range or not a whole number too.
int declaredStringLength(const QString &type);
// The type without its length: "STRING" for "STRING[n]", any other type as it is.
QString typeWithoutLength(const QString &type);
// Why a type text that declares a string length cannot be taken; empty when it can, or
// when it declares none.
QString stringLengthRefusal(const QString &type);
