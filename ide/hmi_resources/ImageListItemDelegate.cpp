/*
 * Draws and edits the picture column of an image list and leaves the other columns to the base
 * class. An edit runs from createEditor() through setEditorData() and, on a button click,
 * pickPicture() to setModelData(). In between, the editor widget itself holds the state: the name
 * in its label and the chosen path in its "pickedPath" property.
 */
#include "ImageListItemDelegate.h"

#include "DisplayImageListComponent.h"
#include "DisplayResourceHost.h"
#include "foundation/UserPrompts.h"
#include "ImageListModel.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

ImageListItemDelegate::ImageListItemDelegate(DisplayImageListComponent *node) : m_node(node) { }

void ImageListItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (index.column() != 2) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The picture comes from the node, not from the model, whose column 2 holds only the name.
    QPixmap pixmap = QPixmap::fromImage(m_node->imageAt(index.row()));
    if (pixmap.isNull())
        return;
    // Small pictures are enlarged too: 8 x 8 becomes 32 x 32, and 64 x 32 becomes 32 x 16.
    pixmap = pixmap.scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    const QRect r = option.rect;
    const int width = r.right() - r.left() + 1;
    const int height = r.bottom() - r.top() + 1;
    // Centres the picture in the cell: at 32 x 16 in a cell of 100 x 40 it starts 34 to the right
    // and 12 down.
    painter->drawPixmap(r.left() + (width - pixmap.width()) / 2, r.top() + (height - pixmap.height()) / 2, pixmap);
}

QWidget *ImageListItemDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                             const QModelIndex &index) const
{
    if (index.column() != 2)
        return QStyledItemDelegate::createEditor(parent, option, index);
    // The view hands its viewport as parent, so the view is one level up. Without a view and model
    // no editor opens.
    auto *view = qobject_cast<QAbstractItemView *>(parent ? parent->parentWidget() : nullptr);
    if (!view || !view->model())
        return nullptr;
    auto *editor = new QWidget(parent);
    editor->setObjectName(QStringLiteral("pictureEditor"));
    auto *layout = new QHBoxLayout(editor);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *label = new QLabel(editor);
    // The other methods find the label by this object name, so it must change in all of them
    // together.
    label->setObjectName(QStringLiteral("pictureName"));
    // Keeps the picture painted in the cell from showing through behind the name.
    label->setAutoFillBackground(true);
    layout->addWidget(label, 1);
    auto *button = new QPushButton(QStringLiteral("..."), editor);
    button->setFixedWidth(20);
    layout->addWidget(button, 0, Qt::AlignRight);
    // The editor is the context object, so the connection ends when the editor is destroyed.
    connect(button, &QPushButton::clicked, editor, [this, editor] { pickPicture(editor); });
    return editor;
}

void ImageListItemDelegate::pickPicture(QWidget *editor) const
{
    auto *label = editor->findChild<QLabel *>(QStringLiteral("pictureName"));
    const QString path = m_node->host()->userPrompts().openFileName(
        nullptr, tr("Select Image"), QApplication::applicationDirPath() + QStringLiteral("/cfg/BW"),
        QStringLiteral("image(*.png *.jpg *.jpeg *.bmp)"));
    // Nothing changes until the commit: an abandoned edit leaves the entry as it was.
    editor->setProperty("pickedPath", path);
    if (label)
        label->setText(path.isEmpty() ? QString() : QFileInfo(path).fileName());
}

void ImageListItemDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (index.column() != 2) {
        QStyledItemDelegate::setEditorData(editor, index);
        return;
    }
    if (auto *label = editor->findChild<QLabel *>(QStringLiteral("pictureName")))
        label->setText(index.data(Qt::EditRole).toString());
}

void ImageListItemDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (index.column() != 2) {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    auto *label = editor->findChild<QLabel *>(QStringLiteral("pictureName"));
    const QString name = label ? label->text() : QString();
    // Without a pick "pickedPath" is unset and reads as an empty path, which makes commitPicture()
    // keep the stored picture. A model of another class gets only the name.
    if (auto *imageModel = qobject_cast<ImageListModel *>(model))
        imageModel->commitPicture(index.row(), editor->property("pickedPath").toString(), name);
    else
        model->setData(index, name, Qt::EditRole);
}

void ImageListItemDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                                 const QModelIndex &index) const
{
    QStyledItemDelegate::updateEditorGeometry(editor, option, index);
}
