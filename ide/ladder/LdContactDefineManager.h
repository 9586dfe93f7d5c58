// The catalogue of further contact and coil instructions, read once from
// "/cfg/LdContactsDefine.xml" under the program folder.
#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QMimeData;
class QTreeWidgetItem;

// Describes one operand of a catalogue instruction. dataTypes holds the listed types in the Listed
// mode; in the two other modes it stays at its default.
struct ParamDefine
{
    enum DataTypeMode { Listed = 0, DataTypeSync = 1, DataTypeMapping = 2 };
    QString preTip;
    int dataTypeMode = Listed;
    // One empty entry, the same as splitting an empty type text, so the list is not empty by
    // default.
    QStringList dataTypes{QString()};
    bool isConst = false;
    // Filled only when isConst is true.
    QString constStr;
};

// Lets a tree item and a definition hand out drag data through the same call.
class IMimeData
{
public:
    virtual QMimeData *mimeData() const = 0;
};

class IContactDefineTreeItem : public IMimeData
{
public:
    virtual QTreeWidgetItem *createTreeItem() const = 0;
};

// One catalogue entry as plain data, filled by LdContactDefineManager::load and handed out as
// const afterwards.
class LdContactDefine : public IContactDefineTreeItem
{
public:
    enum Kind { ContactKind = 0, CoilKind = 1 };
    virtual ~LdContactDefine() = default;
    QMimeData *mimeData() const override;
    QTreeWidgetItem *createTreeItem() const override;

    int kind = ContactKind;
    // The lookup key of the catalogue, and the instruction name the factory is asked for.
    QString nameInTree;
    QString group;
    QString nameInGroup;
    QString simpleExp;
    QString chineseSimpleExp;
    QString graphics;
    QString compileStr;
    bool canCreateByDefine = false;
    bool dataTypeSelect = false;
    QStringList dataTypeSyncSelection{QString()};
    bool hasDataTypeMapping = false;
    // Pairs a data type with the types mapped to it, in file order; empty unless
    // hasDataTypeMapping is set.
    QList<QPair<QString, QStringList>> dataTypeMapping;
    bool hasParam1 = false;
    ParamDefine param1;
    bool hasParam2 = false;
    ParamDefine param2;
};

// Owns the definitions; the pointers it returns are borrowed and end with the manager.
class LdContactDefineManager : public QObject
{
    Q_OBJECT

public:
    static LdContactDefineManager *instance();
    // The folder whose "/cfg" the singleton reads; the program's folder unless set first.
    static void setProgramFolder(const QString &folder);

    explicit LdContactDefineManager(const QString &path);
    // Null for an unknown name, since QMap::value falls back to a null pointer.
    const LdContactDefine *findDefine(const QString &name) const { return m_definitionsByName.value(name); }
    QStringList namesInGroup(const QString &group) const { return m_groups.value(group); }
    int count() const { return int(m_definitions.size()); }
    // Every definition, in file order.
    QList<const LdContactDefine *> definitions() const;

private:
    void load(const QByteArray &content);

    // The owner of the definitions and the keeper of file order. The map below points into these
    // objects, so removing one here would leave its entry dangling.
    std::vector<std::unique_ptr<LdContactDefine>> m_definitions;
    QMap<QString, const LdContactDefine *> m_definitionsByName;
    QMap<QString, QStringList> m_groups;
};
