// The globals a program or function block uses by name, declared in its
// interface as externals, so that its body reads and writes the global's storage.
#pragma once

#include <QDomElement>
#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>

// The identifiers of body elements whose owner stamps what is inside them: an
// element whose stamp stayed from the last write is not read again.
class StampedBodyNames
{
public:
    // The stamped elements of the next write; one not named again is forgotten.
    void begin();
    void stamp(const QDomElement &element, quint64 stamp);
    // Reads the names of every stamped element now, for a write to come.
    void readAll();

private:
    friend class GlobalExternals;
    // The names of a stamped element, read now if its stamp is new; null for others.
    const QSet<QString> *find(const QDomElement &element);

    QList<QPair<QDomElement, quint64>> m_elements;
    QHash<quint64, QSet<QString>> m_names;
    QHash<quint64, QSet<QString>> m_previous;
    int m_next = 0;
};

class GlobalExternals
{
public:
    // The identifiers a body names, lower case: its Structured Text, the
    // expressions of its diagram elements and the instances of its blocks.
    static QSet<QString> namesInBody(const QDomElement &pouElement);

    // Rewrites the generated list of every project POU of "pous" against the
    // global lists of the configuration and its resource.
    static void writeAll(const QDomElement &pousElement, const QDomElement &configurationElement,
                         StampedBodyNames *stamped = nullptr);

private:
    static QSet<QString> namesInBody(const QDomElement &pouElement, StampedBodyNames *stamped);
};
