// Finds cycles among function-block types: a block that contains itself,
// directly or through other blocks, cannot be compiled.
#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QStringList>

class VariableTableManager;

// One POU as the check sees it.
struct PouTypeInfo
{
    QString name;
    bool isFunctionBlock = false;
    const VariableTableManager *variables = nullptr;
};

// What the project offers the check: its POUs in project order.
class PouTypeSource
{
public:
    virtual ~PouTypeSource();
    virtual QList<PouTypeInfo> pouTypeInfos() const = 0;
};

class DataTypeAov : public QObject
{
    Q_OBJECT

public:
    explicit DataTypeAov(QObject *parent = nullptr);

    void setProject(const PouTypeSource *project) { m_project = project; }
    QList<QStringList> findCycles();
    void visit(const QString &node);

private:
    const PouTypeSource *m_project = nullptr;
    QMap<QString, QStringList> m_graph;
    QStringList m_path;
    QStringList m_visited;
    QList<QStringList> m_cycles;
};
