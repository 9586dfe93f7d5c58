// A user global variable list (GVL_1, GVL_2, ...).
#pragma once

#include "VariableTableManager.h"

class GlobalVariableTableManager;
class UserPrompts;

// The owner of the user lists in the project document (the global-list root manager).
class GlobalListOwner
{
public:
    virtual ~GlobalListOwner();
    // Puts a written list element back into the resource.
    virtual void attachVarsElement(const QDomElement &element) = 0;
    // Forgets the list and removes its element from the document.
    virtual void removeVarTable(GlobalVariableTableManager *table, const QDomElement &element) = 0;
};

class GlobalVariableTableManager : public VariableTableManager
{
    Q_OBJECT

public:
    explicit GlobalVariableTableManager(GlobalListOwner *owner, QObject *parent = nullptr);

    QList<VarColumn> columns() const override;
    bool setName(int row, const QString &text, QString *error) override;
    void setDomElement(const QDomElement &element) override;
    void loadXml(const QDomElement &element) override;
    void saveXml() override;
    Variable *createVariable(const QString &baseName) override;
    QString uniqueVariableName(const QString &baseName) const override;

    void removeFromProject();
    // Writes the list to a file the user picks; a file that cannot be written is reported.
    void exportCsv(UserPrompts &prompts);
    // Appends the variables of a file the user picks, after checking all of it; needs the model.
    void importCsv(UserPrompts &prompts);
    void writeListAttributes();
    // Letter case does not tell IEC names apart, so neither does this test.
    bool isGlobalNameUsed(const QString &name) const;

private:
    QStringList usedGlobalNames() const;

    GlobalListOwner *m_owner;
};
