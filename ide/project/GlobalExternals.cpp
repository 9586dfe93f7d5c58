/*
 * Finds the configuration and resource globals that each POU body uses and writes them into its
 * interface as externalVars lists. writeAll collects the globals, drops the lists generated
 * earlier, gathers the identifiers of the body, leaves out names the POU declares itself and
 * writes the rest. Names are compared in lower case throughout. StampedBodyNames saves repeated
 * scans: call begin(), then stamp() for each body element, then pass it to writeAll, and a body
 * whose stamp was known in the round before keeps its names.
 */
#include "GlobalExternals.h"

#include "foundation/Utils.h"
#include "variables/VariableXml.h"

#include <QHash>
#include <QVector>

#include <algorithm>

namespace {

// The type is a handle to the element inside the global's own declaration, not a copy, so it must
// be cloned before it is put anywhere else.
struct GlobalDecl
{
    QString name;
    QDomElement type;
    bool constant = false;
};

bool isIdentStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
bool isIdentPart(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

// Identifiers of a Structured Text, skipping comments, strings, members
// (after '.'), typed literals (before and after '#') and direct addresses.
void scanIdentifiers(const QString &text, QSet<QString> &names)
{
    const int n = text.size();
    int i = 0;
    QChar previous; // last significant character before the current token
    while (i < n) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('(') && i + 1 < n && text.at(i + 1) == QLatin1Char('*')) {
            // A comment without an end swallows the rest of the text. The previous character stays
            // as it was, so in "a.(* x *)b" the b still counts as a member.
            const int end = text.indexOf(QLatin1String("*)"), i + 2);
            i = end < 0 ? n : end + 2;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && text.at(i + 1) == QLatin1Char('/')) {
            const int end = text.indexOf(QLatin1Char('\n'), i + 2);
            i = end < 0 ? n : end + 1;
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            int j = i + 1;
            // A '$' escapes the next character, so the quote in $' does not end the string. An
            // unclosed string runs to the end; j may then pass n, which just ends the outer loop.
            while (j < n && text.at(j) != c)
                j += text.at(j) == QLatin1Char('$') ? 2 : 1;
            i = j + 1;
            previous = c;
            continue;
        }
        if (isIdentStart(c)) {
            int j = i + 1;
            while (j < n && isIdentPart(text.at(j)))
                ++j;
            // "FB1.Q" gives only fb1, "COLOR#Red" gives nothing, and the IX0 of "%IX0.1" is
            // dropped. Keywords such as IF do get into the set, but writeAll keeps only names that
            // are also globals.
            const bool member = previous == QLatin1Char('.') || previous == QLatin1Char('#') || previous == QLatin1Char('%');
            if (!member && !(j < n && text.at(j) == QLatin1Char('#')))
                names.insert(text.mid(i, j - i).toLower());
            // Any letter would do here: it replaces a '.' or '#' seen earlier, so that the next
            // identifier is not taken for a member.
            previous = QLatin1Char('a');
            i = j;
            continue;
        }
        if (c.isDigit()) {
            // A number with its exponent or base digits, or an address part.
            int j = i + 1;
            // Letters are consumed along with the digits, otherwise the E5 of "1E5" would count as
            // an identifier.
            while (j < n && isIdentPart(text.at(j)))
                ++j;
            previous = QLatin1Char('0');
            i = j;
            continue;
        }
        if (!c.isSpace())
            previous = c;
        ++i;
    }
}

void collectElement(const QDomElement &e, QSet<QString> &names);

void collectBody(const QDomElement &element, QSet<QString> &names)
{
    for (QDomElement e = element.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        collectElement(e, names);
}

// Text is scanned only in ST and expression elements, which are not searched any deeper. The
// instance name of a block counts as a use as well, since the instance may itself be a global.
void collectElement(const QDomElement &e, QSet<QString> &names)
{
    const QString tag = e.tagName();
    if (tag == QLatin1String("ST") || tag == QLatin1String("expression")) {
        scanIdentifiers(e.text(), names);
        return;
    }
    if (tag == QLatin1String("block") && e.hasAttribute(QStringLiteral("instanceName")))
        scanIdentifiers(e.attribute(QStringLiteral("instanceName")), names);
    collectBody(e, names);
}

// The first declaration of a name wins and sets its spelling and type. As writeAll reads the
// configuration before its resources, a resource variable of the same name adds no second entry.
// The index maps the lower-case name to the position in globals.
void collectGlobals(const QDomElement &owner, QVector<GlobalDecl> &globals, QHash<QString, int> &index)
{
    for (QDomElement list = owner.firstChildElement(); !list.isNull(); list = list.nextSiblingElement()) {
        if (list.tagName() != QLatin1String("globalVars") && list.tagName() != QLatin1String("EmptyGlobalVars"))
            continue;
        const bool constant = list.attribute(QStringLiteral("constant")) == QLatin1String("true");
        for (QDomElement v = list.firstChildElement(); !v.isNull(); v = v.nextSiblingElement()) {
            if (v.tagName() != QLatin1String("variable") && v.tagName() != QLatin1String("myVariable"))
                continue;
            const QString name = v.attribute(QStringLiteral("name"));
            const QDomElement type = xmlFindChildElement(v, QStringLiteral("type"));
            if (name.isEmpty() || type.isNull())
                continue;
            const QString key = name.toLower();
            auto it = index.constFind(key);
            if (it == index.constEnd()) {
                index.insert(key, globals.size());
                globals.append({name, type, constant});
            } else if (constant) {
                // A CONSTANT member of a user list stands also in the shared constant list.
                globals[*it].constant = true;
            }
        }
    }
}

// A name declared in the POU hides the global, and so does the POU's own name. Without an
// interface only the latter is returned.
QSet<QString> declaredNames(const QDomElement &pou)
{
    QSet<QString> names;
    names.insert(pou.attribute(QStringLiteral("name")).toLower());
    const QDomElement iface = xmlFindChildElement(pou, QStringLiteral("interface"));
    for (QDomElement section = iface.firstChildElement(); !section.isNull(); section = section.nextSiblingElement()) {
        if (isUsedGlobalsSection(section))
            continue;
        for (QDomElement v = section.firstChildElement(); !v.isNull(); v = v.nextSiblingElement())
            if (v.hasAttribute(QStringLiteral("name")))
                names.insert(v.attribute(QStringLiteral("name")).toLower());
    }
    return names;
}

void removeGeneratedLists(QDomElement iface)
{
    for (QDomElement section = iface.firstChildElement(); !section.isNull();) {
        // The next sibling is fetched before the removal, because a removed element has no
        // siblings to go on from.
        const QDomElement next = section.nextSiblingElement();
        if (isUsedGlobalsSection(section))
            iface.removeChild(section);
        section = next;
    }
}

} // namespace

void StampedBodyNames::begin()
{
    // Keeps the names of just one earlier round. A stamp not asked for during a round is forgotten
    // at the next begin(), so the store does not grow with every save.
    m_previous = std::move(m_names);
    m_names.clear();
    m_elements.clear();
    m_next = 0;
}

void StampedBodyNames::stamp(const QDomElement &element, quint64 stamp)
{
    // Stamp 0 means that the body cannot tell whether it changed. Such an element stays unknown to
    // find(), and namesInBody scans it anew.
    if (stamp != 0)
        m_elements.append(qMakePair(element, stamp));
}

void StampedBodyNames::readAll()
{
    const QList<QPair<QDomElement, quint64>> elements = m_elements;
    for (const auto &element : elements)
        find(element.first);
}

// Returns null for an element that was not stamped. The names are stored by stamp alone, so two
// elements may share a stamp only if they use the same names. The pointer leads into m_names and
// must not be used after the next begin().
const QSet<QString> *StampedBodyNames::find(const QDomElement &element)
{
    // Asked in document order, mostly the order they were named in.
    for (int i = 0; i < m_elements.size(); ++i) {
        // The search begins behind the last hit and wraps around: with five elements and m_next at
        // 3 it goes 3, 4, 0, 1, 2. Elements compare as the same node, so an equal copy does not
        // match.
        const int at = (m_next + i) % m_elements.size();
        if (m_elements[at].first != element)
            continue;
        m_next = at + 1;
        const quint64 stamp = m_elements[at].second;
        auto it = m_names.find(stamp);
        if (it == m_names.end()) {
            // Names from the round before are moved over rather than collected again; only a stamp
            // new to both rounds costs a scan.
            auto before = m_previous.find(stamp);
            if (before != m_previous.end()) {
                it = m_names.insert(stamp, std::move(*before));
            } else {
                QSet<QString> names;
                collectElement(element, names);
                it = m_names.insert(stamp, std::move(names));
            }
        }
        return &*it;
    }
    return nullptr;
}

QSet<QString> GlobalExternals::namesInBody(const QDomElement &pouElement) { return namesInBody(pouElement, nullptr); }

// Without a stamp store every child of the body is scanned.
QSet<QString> GlobalExternals::namesInBody(const QDomElement &pouElement, StampedBodyNames *stamped)
{
    QSet<QString> names;
    const QDomElement body = xmlFindChildElement(pouElement, QStringLiteral("body"));
    for (QDomElement e = body.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (const QSet<QString> *known = stamped ? stamped->find(e) : nullptr)
            names.unite(*known);
        else
            collectElement(e, names);
    }
    return names;
}

void GlobalExternals::writeAll(const QDomElement &pousElement, const QDomElement &configurationElement,
                               StampedBodyNames *stamped)
{
    QVector<GlobalDecl> globals;
    QHash<QString, int> index;
    collectGlobals(configurationElement, globals, index);
    for (QDomElement r = configurationElement.firstChildElement(QStringLiteral("resource")); !r.isNull();
         r = r.nextSiblingElement(QStringLiteral("resource")))
        collectGlobals(r, globals, index);

    for (QDomElement pou = pousElement.firstChildElement(QStringLiteral("pou")); !pou.isNull();
         pou = pou.nextSiblingElement(QStringLiteral("pou"))) {
        QDomElement iface = xmlFindChildElement(pou, QStringLiteral("interface"));
        // This comes before the skip below, so functions and library copies lose old generated
        // lists too, and so do all POUs once no global is left.
        if (!iface.isNull())
            removeGeneratedLists(iface);
        // Functions reach no globals; library copies are written as the library has them.
        if (pou.attribute(QStringLiteral("pouType")) == QLatin1String("function")
            || pou.attribute(QStringLiteral("isUserImpot")) == QLatin1String("true") || globals.isEmpty())
            continue;
        const QSet<QString> used = namesInBody(pou, stamped);
        const QSet<QString> declared = declaredNames(pou);
        QVector<int> chosen;
        for (const QString &name : used) {
            auto it = index.constFind(name);
            if (it != index.constEnd() && !declared.contains(name))
                chosen.append(*it);
        }
        if (chosen.isEmpty())
            continue;
        // The order within a QSet is arbitrary. Sorting the positions restores the order of
        // declaration, so an unchanged project gives the same lists on each save.
        std::sort(chosen.begin(), chosen.end());
        if (iface.isNull()) {
            iface = pou.ownerDocument().createElement(QStringLiteral("interface"));
            // The chosen names came out of the body, so the body exists here and the new interface
            // lands in front of it.
            pou.insertBefore(iface, xmlFindChildElement(pou, QStringLiteral("body")));
        }
        // Slot 0 takes plain globals and slot 1 constants, each list being created with its first
        // member so that none is empty. If Speed, Limit and Count are used and only Limit is
        // constant, the first list holds Speed and Count, the second Limit.
        QDomElement lists[2];
        for (int i : chosen) {
            const GlobalDecl &g = globals.at(i);
            QDomElement &list = lists[g.constant ? 1 : 0];
            if (list.isNull()) {
                list = xmlCreateElement(iface, QStringLiteral("externalVars"));
                list.setAttribute(QStringLiteral("Type"), usedGlobalsListType());
                if (g.constant)
                    list.setAttribute(QStringLiteral("constant"), QStringLiteral("true"));
            }
            QDomElement v = xmlCreateElement(list, QStringLiteral("variable"));
            v.setAttribute(QStringLiteral("name"), g.name);
            // Appending the type element itself would move it out of the global's declaration,
            // hence the deep copy.
            v.appendChild(g.type.cloneNode(true));
        }
    }
}
