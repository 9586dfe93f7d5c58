// Copies the POUs of the linked user libraries into the project's "pous", marked
// "isUserImpot", so that the converter compiles them.
#pragma once

#include <QDomElement>
#include <QStringList>

// Replaces the copies of the previous save; stops at a library that cannot be read.
void writeUserLibraryPous(QDomElement pous, const QStringList &libraryPaths);
