// The globals a program or function block uses by name, declared in its
// interface as externals, so that its body reads and writes the global's storage.
#pragma once

#include <QDomElement>
#include <QSet>
#include <QString>

class GlobalExternals
{
public:
    // The identifiers a body names, lower case: its Structured Text, the
    // expressions of its diagram elements and the instances of its blocks.
    static QSet<QString> namesInBody(const QDomElement &pouElement);

    // Rewrites the generated list of every project POU of "pous" against the
    // global lists of the configuration and its resource.
    static void writeAll(const QDomElement &pousElement, const QDomElement &configurationElement);
};
