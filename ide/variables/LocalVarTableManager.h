// Variable lists of POU interfaces: programs, functions and function blocks.
#pragma once

#include <QDomDocument>
#include <QMap>

#include "VariableTableManager.h"
#include "foundation/XmlOut.h"

// Instance name -> member name -> value text, as the body collects them.
using ReferencedVariables = QMap<QString, QMap<QString, QString>>;

class LocalVarTableManager : public VariableTableManager
{
    Q_OBJECT

public:
    using VariableTableManager::VariableTableManager;

    void loadXml(const QDomElement &element) override;
    void saveXml() override;
    // The plain save plus the ladder's intermediate-result array "MSV" of 0..stackSize.
    void saveXmlWithStack(int stackSize);
    // Upper bound of the "MSV" array the interface held when it was read; 0 without one.
    int loadedStackSize() const { return m_loadedStackSize; }
    void setReferencedVariables(const ReferencedVariables &map) { m_referenced = map; }
    ReferencedVariables referencedVariables() const { return m_referenced; }

    static QString sectionTagForClass(const QString &varClass);
    // The interface element as a save with this stack size (see saveXmlWithStack; negative:
    // none) would write it, as the root of a document of its own: what it does not hold
    // was not read.
    QDomDocument interfaceAsSaved(int stackSize) const;

protected:
    Variable *prepareVariable(
        Variable *variable, const QString &baseName, const QString &varClass, const QString &address) const;

    ReferencedVariables m_referenced;
    int m_loadedStackSize = 0;

private:
    // Without the "MSV" array when stackSize is negative.
    void saveSections(int stackSize);
    void writeSections(const XmlOut &out, int stackSize) const;
    // The element still holds, besides its return type and the used globals, just what the
    // last save wrote.
    bool sectionsAsSaved() const;
    // The element holds what the record says: the next save compares with it.
    void keepSaved(XmlRecord record);

    XmlRecord m_saved;
    QDomElement m_savedInto;
    QList<QDomNode> m_savedSections;
};

class ProgramVariableTableManager : public LocalVarTableManager
{
    Q_OBJECT

public:
    explicit ProgramVariableTableManager(QObject *parent = nullptr);
    QList<VarColumn> columns() const override;
    Variable *createVariable(const QString &baseName) override;
};

class FCVariableTableManager : public LocalVarTableManager
{
    Q_OBJECT

public:
    explicit FCVariableTableManager(QObject *parent = nullptr);
    QList<VarColumn> columns() const override;
    Variable *createVariable(const QString &baseName) override;
};

class FBVariableTableManager : public LocalVarTableManager
{
    Q_OBJECT

public:
    explicit FBVariableTableManager(QObject *parent = nullptr);
    QList<VarColumn> columns() const override;
    Variable *createVariable(const QString &baseName) override;
};
