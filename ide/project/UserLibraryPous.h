// Copies the POUs of the linked user libraries into the project's "pous", marked
// "isUserImpot", so that the converter compiles them.
#pragma once

#include <QDomElement>
#include <QStringList>

// Replaces the copies of the previous save. A library that cannot be read is
// skipped, the later ones are copied; returns the skipped paths.
QStringList writeUserLibraryPous(QDomElement pous, const QStringList &libraryPaths);
