// One image list under "Image Lists": value ranges with pictures, edited in a
// table of its own, renamed and deleted from its menu.
#pragma once

#include "DisplayResourceComponent.h"
#include "ImageListEntry.h"

#include <QDomElement>
#include <QObject>

class ImageListItemDelegate;
class ImageListModel;
class ImageListRootComponent;

// The row accessors accept an index outside the list: getters then return an empty string or a
// blank picture, and setters change nothing.
class DisplayImageListComponent : public DisplayResourceComponent
{
    Q_OBJECT
public:
    DisplayImageListComponent(ImageListRootComponent *root, const QString &name, DisplayResourceHost *host,
                              QObject *parent = nullptr);
    ~DisplayImageListComponent() override;

    QWidget *createSubWindowWidget(QWidget *parent) override;
    // Differs from the 42 given to the tree row, so code that tests types must know which of the
    // two it holds.
    int componentType() const override { return 49; }

    QString imageListName() const { return name(); }
    // A reference to the live list; later edits show through it, and references to single entries
    // may become invalid when rows are added or removed.
    const QList<ImageListEntry> &entries() const { return m_entries; }
    QString initValueAt(int i) const;
    QString endValueAt(int i) const;
    QString imageNameAt(int i) const;
    bool setInitValueAt(int i, const QString &text);
    bool setEndValueAt(int i, const QString &text);
    bool setImageNameAt(int i, const QString &text);
    void setImageBase64At(int i, const QString &text);
    QString firstImageBase64() const;
    QImage imageAt(int i) const;
    static QImage imageFromBase64(const QString &text);
    void appendEntry();
    void insertEntry(const ImageListEntry &entry, int row);
    void removeEntry(int i);
    // Start value, end value, image name and Base64 picture, in that order, or an empty list for a
    // bad row.
    QStringList entryFields(int i) const;
    static QString imageFileToBase64(const QString &path);
    void setImageFileAt(int row, const QString &path);

    ImageListModel *tableModel() const { return m_model; }
    ImageListItemDelegate *itemDelegate() const { return m_delegate; }

    void saveXml(QDomElement &element) const;
    void loadXml(const QDomElement &element);
    QByteArray toBytes() const;

public slots:
    void renameImagelist() { rename(); }

protected:
    bool checkName(const QString &name, QString &message) const override;
    void leaveRoot() override;

private:
    // Model and delegate are constructed before m_entries and m_root, so their constructors must
    // not use either through the component.
    ImageListModel *m_model;
    ImageListItemDelegate *m_delegate;
    QList<ImageListEntry> m_entries;
    // Not owned, and needed until leaveRoot() has run.
    ImageListRootComponent *m_root;
};
