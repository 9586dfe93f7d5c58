// The controller's system parameters of the open project: categories and
// sections read from the parameter definition file, the values saved in the
// project, and each section's payload for the configuration image.
#pragma once

#include <QByteArray>
#include <QDomElement>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>

#include "modbus/PortConfigs.h"

class ConfigParam;
class ConfigParamBase;
class ConfigSectionComponent;
class ConfigSectionModel;
class QMdiArea;
class QTreeWidgetItem;

class ConfigListBase : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual bool isSection() const = 0;
    bool isShowInConfig() const { return m_isShowInConfig; }
    void setShowInConfig(bool on) { m_isShowInConfig = on; }

private:
    bool m_isShowInConfig = true;
};

class ConfigSection;

// A category; it owns its sub-categories and sections.
class ConfigFloder : public ConfigListBase
{
    Q_OBJECT
public:
    explicit ConfigFloder(const QString &name, QObject *parent = nullptr) : ConfigListBase(parent), m_name(name) { }
    bool isSection() const override { return false; }
    QString name() const { return m_name; }
    QList<ConfigListBase *> children() const { return m_children; }
    QList<ConfigFloder *> folders() const { return m_folders; }
    QList<ConfigSection *> sections() const { return m_sections; }
    void append(ConfigListBase *child);

private:
    QList<ConfigListBase *> m_children;
    QList<ConfigFloder *> m_folders;
    QList<ConfigSection *> m_sections;
    QString m_name;
};

// A section: one node of the configuration image; it owns its parameter records.
class ConfigSection : public ConfigListBase
{
    Q_OBJECT
public:
    ConfigSection(const QString &name, int mainSectionIndex, bool editByPic, bool checkEnable, QObject *parent = nullptr);
    ~ConfigSection() override;
    bool isSection() const override { return true; }

    QList<ConfigParamBase *> layout() const { return m_layout; }
    QList<ConfigParam *> params() const { return m_params; }
    int mainSectionIndex() const { return m_mainSectionIndex; }
    QString name() const { return m_name; }
    bool editByPic() const { return m_editByPic; }
    bool checkEnable() const { return m_checkEnable; }
    bool isChecked() const { return m_isChecked; }
    void setChecked(bool on) { m_isChecked = on; }
    // Reached the configuration image: checked, and not one of the numbers never downloaded.
    bool isDownloaded() const { return m_isChecked && m_mainSectionIndex != -1 && m_mainSectionIndex != -2; }

    // Takes a record: a placeholder goes to the layout, a parameter to the rows and, when
    // downloaded, to the layout.
    void appendPlaceHolder(ConfigParamBase *placeHolder);
    void appendParam(ConfigParam *param);

    QByteArray toByteArray() const;
    void writeXml(QDomElement parent) const;
    bool setParamValueAt(int row, const QVariant &value);
    // The table model, made on first use; it keeps the undo history while the section lives.
    ConfigSectionModel *model();

private:
    ConfigSectionModel *m_model = nullptr;
    QList<ConfigParamBase *> m_layout;
    QList<ConfigParam *> m_params;
    QList<ConfigParamBase *> m_owned;
    int m_mainSectionIndex;
    QString m_name;
    bool m_editByPic;
    bool m_checkEnable;
    bool m_isChecked;
};

class NormalConfigManager : public QObject, public SystemParameterSink
{
    Q_OBJECT
public:
    // None when the file cannot be read, does not parse or holds no usable section.
    static std::unique_ptr<NormalConfigManager> loadDefinitions(const QString &path, const QList<int> &hiddenSections);
    static std::unique_ptr<NormalConfigManager> loadFromProject(const QString &path, const QList<int> &hiddenSections,
                                                                const QDomElement &saved);
    static std::unique_ptr<NormalConfigManager> fromText(const QByteArray &text, const QList<int> &hiddenSections);
    void applySavedValues(const QDomElement &saved);

    void writeXml(QDomElement parent) const;
    bool setParamValue(const QString &name, const QString &value) override;
    void setSectionChecked(const QString &name, bool checked);
    void restoreSectionChecked(const QString &name, bool checked);

    QList<ConfigSection *> sections() const { return m_sections; }
    ConfigFloder *rootFolder() const { return m_root; }
    ConfigParam *param(const QString &name) const { return m_paramsByName.value(name); }

    // The branch of the configuration tree: category items with one node per shown section,
    // built on the first call; nodes and items go with the manager.
    QTreeWidgetItem *treeItem(QMdiArea *mdiArea);
    QList<ConfigSectionComponent *> sectionNodes() const { return m_sectionNodes; }
    ~NormalConfigManager() override;

private:
    QTreeWidgetItem *buildFolderItem(const ConfigFloder *folder, QMdiArea *mdiArea);
    QTreeWidgetItem *m_treeItem = nullptr;
    QList<ConfigSectionComponent *> m_sectionNodes;
    explicit NormalConfigManager(ConfigFloder *root);
    static void collectSections(const ConfigFloder *folder, QList<ConfigSection *> &into);

    ConfigFloder *m_root;
    QList<ConfigSection *> m_sections;
    QHash<QString, ConfigParam *> m_paramsByName;
};
