// One task of the resource: cyclic with an interval, or triggered by a BOOL variable.
#pragma once

#include <QObject>
#include <QStringList>

class TaskConfig : public QObject
{
    Q_OBJECT

public:
    enum TaskType { UnreadTask = 0, CyclicTask = 1, InterruptTask = 2 };

    explicit TaskConfig(QObject *parent = nullptr) : QObject(parent) { }

    QString name() const { return m_name; }
    QStringList programs() const { return m_programs; }
    QStringList &programsRef() { return m_programs; }
    void moveProgramUp(int position);
    void moveProgramDown(int position);
    void removeProgramAt(int position);

    QString m_name;
    qint32 m_type = CyclicTask;
    QString m_single;
    QString m_interval = QStringLiteral("T#20ms");
    QStringList m_programs;
};
