// The IO channels of the controller's local IO (IoMapping) and of one expansion
// module (ExtendIoMapping): read from the catalogues or the project file, their
// saved values merged in, refreshed for another controller model, given their
// addresses by position and written as the IO node of the configuration image.
#pragma once

#include <QDomElement>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUndoStack>

#include <memory>

class IOMappingModel;
class IOMappingTableWidget;
class IoMappingServices;

struct IoMappingRecord
{
    qint32 kind = -1;
    QString name;
    QString variable;
    QString defaultVariable;
    QString type;
    QStringList options;
    bool hasFixedAddress = false;
    QString address;
    qint32 modbusAddress = -1;
    QString modbusAddressText;
    QString currentOption;
    QString description;
    qint16 defaultValue = 0;
    qint64 maxValue = 1000;
    qint16 minValue = 0;
};

class IoMapping : public QObject
{
    Q_OBJECT
public:
    explicit IoMapping(QObject *parent = nullptr);
    ~IoMapping() override;

    virtual void readCatalogue(const QDomElement &element);
    virtual void writeXml(QDomElement element) const;
    virtual void readXml(const QDomElement &element);
    void applySavedValues(const QDomElement &element);
    void refreshFromCatalogue(const QDomElement &element);

    // The index of the first channel of exactly that name, -1 when none.
    int findChannel(const QString &name) const;
    QList<IoMappingRecord> &records() { return m_records; }
    const QList<IoMappingRecord> &records() const { return m_records; }
    QUndoStack *undoStack() { return &m_undoStack; }
    IOMappingModel *model() const { return m_model.get(); }
    // The project's names and renames; none: identifiers are checked, nothing renamed.
    IoMappingServices *services() const { return m_services; }
    void setServices(IoMappingServices *services) { m_services = services; }
    void replayCellValue(int row, int column, const QVariant &value);
    // A new view over the model; the caller's sub-window owns it.
    IOMappingTableWidget *createTableView();
    // Replaces the channels by a stored element's, inside a reset of the model; the recorded
    // edits go with the old rows.
    void resetFromXml(const QDomElement &element);
    // The same with the catalogue's channels and the stored element's values.
    void resetFromCatalogue(const QDomElement &catalogue, const QDomElement &saved);
    void undo() { m_undoStack.undo(); }
    void redo() { m_undoStack.redo(); }
    void beginMacro(const QString &text) { m_undoStack.beginMacro(text); }
    void endMacro() { m_undoStack.endMacro(); }

    // Addresses by position: the DI, DO, AI and AO numbers run on through the mappings.
    void assignAddresses(quint32 &nextDI, quint32 &nextDO, quint32 &nextAI, quint32 &nextAO);
    void countChannels();
    int aiCount() const { return m_ai; }
    int diCount() const { return m_di; }
    int aoCount() const { return m_ao; }
    int doCount() const { return m_do; }
    int fdiCount() const { return m_fdi; }
    int fdoCount() const { return m_fdo; }

    // The IO node of the configuration image; empty, with the reason in error, when a
    // count does not fit its byte.
    QByteArray localNodeData(const QString &modelName, QString *error = nullptr) const;
    QByteArray buildIoNode(const QString &name, int moduleIndex, QString *error = nullptr) const;

protected:
    static IoMappingRecord channelFromCatalogue(const QDomElement &io, bool localIo);
    void readStoredChannels(const QDomElement &element);

    QList<IoMappingRecord> m_records;

private:
    QUndoStack m_undoStack;
    std::unique_ptr<IOMappingModel> m_model;
    IoMappingServices *m_services = nullptr;
    int m_ai = 0, m_di = 0, m_ao = 0, m_do = 0, m_fdi = 0, m_fdo = 0;
};

class ExtendIoMapping : public IoMapping
{
    Q_OBJECT
public:
    explicit ExtendIoMapping(QObject *parent = nullptr);
    ExtendIoMapping(const QString &typeName, QObject *parent);

    void readCatalogue(const QDomElement &element) override;
    void writeXml(QDomElement element) const override;
    void readXml(const QDomElement &element) override;

    QString name() const { return m_name; }
    QString typeName() const { return m_typeName; }
    void setName(const QString &name) { m_name = name; }
    QByteArray moduleNodeData(int moduleIndex, QString *error = nullptr) const;

private:
    QString m_typeName;
    QString m_name;
};
