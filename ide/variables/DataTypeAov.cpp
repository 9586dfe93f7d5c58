/*
 * Builds a graph from each POU to the function blocks its variables use, then walks it depth
 * first. Reaching a node that is still on the current path closes a cycle.
 */
#include "DataTypeAov.h"

#include "Variable.h"
#include "VariableTableManager.h"

PouTypeSource::~PouTypeSource() = default;

DataTypeAov::DataTypeAov(QObject *parent) : QObject(parent) { }

QList<QStringList> DataTypeAov::findCycles()
{
    m_graph.clear();
    m_cycles.clear();
    m_visited.clear();
    m_path.clear();
    if (!m_project)
        return m_cycles;
    const QList<PouTypeInfo> pous = m_project->pouTypeInfos();
    // All block names go in before any edge, so a variable may use a block that comes later in the
    // project.
    for (const PouTypeInfo &pou : pous) {
        if (pou.isFunctionBlock)
            m_graph.insert(pou.name, QStringList());
    }
    for (const PouTypeInfo &pou : pous) {
        if (!pou.variables)
            continue;
        for (const Variable *v : pou.variables->variablesRef()) {
            const QString type = v->type();
            if (!m_graph.contains(type))
                continue;
            QStringList &deps = m_graph[pou.name];
            if (!deps.contains(type))
                deps.append(type);
        }
    }
    const QStringList nodes = m_graph.keys();
    for (const QString &node : nodes)
        visit(node);
    return m_cycles;
}

void DataTypeAov::visit(const QString &node)
{
    // Marking before descending ends the recursion. With A using B, B using C and C using B, the
    // path A, B, C meets B again and yields B, C.
    if (!m_visited.contains(node)) {
        m_visited.append(node);
        m_path.append(node);
        const QStringList deps = m_graph.value(node);
        for (const QString &dep : deps)
            visit(dep);
        m_path.removeLast();
    } else if (m_path.contains(node)) {
        m_cycles.append(m_path.mid(m_path.indexOf(node)));
    }
}
