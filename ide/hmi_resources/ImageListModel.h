// The entries of one image list as an "Init value"/"End Value"/"Bitmap" table
// with its own undo stack; a picture change and its name are one step.
#pragma once

#include "DisplayResourceTableModel.h"
#include "ResourceUndoCommand.h"


class DisplayImageListComponent;

class ImageListModel : public DisplayResourceTableModel
{
    Q_OBJECT
public:
    explicit ImageListModel(DisplayImageListComponent *node, QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    DisplayImageListComponent *node() const { return m_node; }
    void setReplay(bool on) { m_replay = on; }
    void setImageBase64(int row, const QString &oldText, const QString &newText);
    void pushEditCommand(const QModelIndex &index, const QVariant &newValue, const QVariant &oldValue);
    // Replays of the edit command: the cell's setData without a new command.
    void setExact(int row, int column, const QVariant &value);
    void insertEntryAt(int row, const QStringList &texts);
    void setEntryBase64(int row, const QString &text);
    // A picture and its file name as one undo step (the commit of the picture editor).
    void commitPicture(int row, const QString &path, const QString &imageName);

public slots:
    void appendImage();
    void deleteImage(int row);

protected:
    int entryCount() const override;

private:
    bool m_replay = false;
    DisplayImageListComponent *m_node;
};

using ImageListUndoCommand = ResourceUndoCommand<ImageListModel>;
using ImageListEditCellUndoCommand = ResourceEditCellCommand<ImageListModel>;

class ImageListAppendUndoCommand : public ImageListUndoCommand
{
public:
    explicit ImageListAppendUndoCommand(ImageListModel *model) : ImageListUndoCommand(model) { }
    void undo() override;
    void redo() override;
    int commandType() const override { return 1; }
};

class ImageListDeleteUndoCommand : public ImageListUndoCommand
{
public:
    ImageListDeleteUndoCommand(ImageListModel *model, int row, const QStringList &texts);
    void undo() override;
    void redo() override;
    int commandType() const override { return 2; }

private:
    int m_row;
    QStringList m_texts;
};

class SetIamgeListBase64Command : public ImageListUndoCommand
{
public:
    SetIamgeListBase64Command(ImageListModel *model, int row, const QString &oldText, const QString &newText);
    void undo() override;
    void redo() override;
    int commandType() const override { return 3; }

private:
    int m_row;
    QString m_oldText;
    QString m_newText;
};
