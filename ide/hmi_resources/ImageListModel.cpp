/*
 * Presents the entries held by the node as table rows and records each change on the undo stack. A
 * user action changes the node and pushes a command; undo and redo come back through the same
 * methods or through insertEntryAt() and setEntryBase64(), which push nothing. The flag m_replay
 * tells the two apart: it is set just before a replayed call, and that call clears it again, so it
 * covers one change only.
 */
#include "ImageListModel.h"

#include "DisplayImageListComponent.h"

ImageListModel::ImageListModel(DisplayImageListComponent *node, QObject *parent)
    : DisplayResourceTableModel({QStringLiteral("Init value"), QStringLiteral("End Value"), QStringLiteral("Bitmap")},
                                Qt::NoItemFlags, parent),
      m_node(node)
{
}

int ImageListModel::entryCount() const { return m_node->entries().size(); }

QVariant ImageListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    switch (index.column()) {
    case 0: return m_node->initValueAt(index.row());
    case 1: return m_node->endValueAt(index.row());
    // Only the name; the delegate draws the picture itself.
    case 2: return m_node->imageNameAt(index.row());
    default: return QVariant();
    }
}

bool ImageListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || index.row() >= rowCount())
        return false;
    const int row = index.row();
    const QString text = value.toString();
    QString old;
    switch (index.column()) {
    case 0:
        // The old text must be read before the setter overwrites it, since undo needs it.
        old = m_node->initValueAt(row);
        m_node->setInitValueAt(row, text);
        break;
    case 1:
        old = m_node->endValueAt(row);
        m_node->setEndValueAt(row, text);
        break;
    case 2:
        old = m_node->imageNameAt(row);
        m_node->setImageNameAt(row, text);
        break;
    default:
        return false;
    }
    pushEditCommand(index, value, old);
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

void ImageListModel::appendImage()
{
    const int r = rowCount();
    beginInsertRows(QModelIndex(), r, r);
    m_node->appendEntry();
    endInsertRows();
    if (m_replay) {
        m_replay = false;
        return;
    }
    // QUndoStack::push() calls redo() at once. The row is already there, so the command skips that
    // first call through takeFirstRedo().
    m_undoStack.push(new ImageListAppendUndoCommand(this));
}

void ImageListModel::deleteImage(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    if (m_replay)
        m_replay = false;
    else
        m_undoStack.push(new ImageListDeleteUndoCommand(this, row, m_node->entryFields(row)));
    beginRemoveRows(QModelIndex(), row, row);
    m_node->removeEntry(row);
    endRemoveRows();
}

void ImageListModel::setImageBase64(int row, const QString &oldText, const QString &newText)
{
    // Only records the change: the command skips its first redo(), so the caller has to set the
    // new picture itself.
    m_undoStack.push(new SetIamgeListBase64Command(this, row, oldText, newText));
}

void ImageListModel::pushEditCommand(const QModelIndex &index, const QVariant &newValue, const QVariant &oldValue)
{
    if (m_replay) {
        m_replay = false;
        return;
    }
    m_undoStack.push(new ImageListEditCellUndoCommand(this, index.row(), index.column(), newValue, oldValue));
}

void ImageListModel::setExact(int row, int column, const QVariant &value)
{
    // Makes pushEditCommand() drop the command that setData() would otherwise push in the middle
    // of an undo or redo.
    m_replay = true;
    setData(index(row, column), value, Qt::EditRole);
}

void ImageListModel::commitPicture(int row, const QString &path, const QString &imageName)
{
    // The macro joins the commands pushed up to endMacro() into one undo step. An empty path
    // changes the name alone.
    m_undoStack.beginMacro(QStringLiteral("setImageBase64"));
    if (!path.isEmpty())
        m_node->setImageFileAt(row, path);
    setData(index(row, 2), imageName, Qt::EditRole);
    m_undoStack.endMacro();
}

void ImageListModel::insertEntryAt(int row, const QStringList &texts)
{
    // The order is start, end, name, picture, and must match what entryFields() gives
    // deleteImage().
    if (texts.size() < 4)
        return;
    ImageListEntry entry;
    entry.initValue = texts.at(0);
    entry.endValue = texts.at(1);
    entry.imageName = texts.at(2);
    entry.imageBase64 = texts.at(3);
    // A row outside the table is moved to the nearest end: row 7 in a table of 3 rows becomes 3.
    const int at = qBound(0, row, rowCount());
    beginInsertRows(QModelIndex(), at, at);
    m_node->insertEntry(entry, at);
    endInsertRows();
}

void ImageListModel::setEntryBase64(int row, const QString &text)
{
    m_node->setImageBase64At(row, text);
    emit dataChanged(index(row, 2), index(row, 2));
}

void ImageListAppendUndoCommand::redo()
{
    if (takeFirstRedo())
        return;
    m_model->setReplay(true);
    m_model->appendImage();
}

void ImageListAppendUndoCommand::undo()
{
    m_model->setReplay(true);
    // The last row is the appended one, because later steps on the stack have been undone before
    // this one.
    m_model->deleteImage(m_model->rowCount() - 1);
}

ImageListDeleteUndoCommand::ImageListDeleteUndoCommand(ImageListModel *model, int row, const QStringList &texts)
    : ImageListUndoCommand(model), m_row(row), m_texts(texts)
{
}

void ImageListDeleteUndoCommand::redo()
{
    if (takeFirstRedo())
        return;
    m_model->setReplay(true);
    m_model->deleteImage(m_row);
}

void ImageListDeleteUndoCommand::undo() { m_model->insertEntryAt(m_row, m_texts); }

SetIamgeListBase64Command::SetIamgeListBase64Command(ImageListModel *model, int row, const QString &oldText,
                                                     const QString &newText)
    : ImageListUndoCommand(model), m_row(row), m_oldText(oldText), m_newText(newText)
{
}

void SetIamgeListBase64Command::redo()
{
    if (takeFirstRedo())
        return;
    m_model->setEntryBase64(m_row, m_newText);
}

void SetIamgeListBase64Command::undo() { m_model->setEntryBase64(m_row, m_oldText); }
