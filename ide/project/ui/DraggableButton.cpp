/*
 * Starts a drag that carries a function's name when the left button is pressed. The name is
 * refreshed from the editor's function when the mouse enters, so it is current before a press can
 * use it.
 */
#include "DraggableButton.h"

#include "PlcPouEditor.h"
#include "project/plc_pou.h"
#include "foundation/UserPrompts.h"

#include <QDataStream>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>

// The macro must be used outside any namespace, hence a free function.
static void initProjectUiResources() { Q_INIT_RESOURCE(project_ui); }

DraggableButton::DraggableButton(const QString &text, PouFcEditor *editor, UserPrompts &prompts, QWidget *parent)
    : QPushButton(parent), m_editor(editor), m_prompts(prompts)
{
    initProjectUiResources();
    setIcon(QIcon(QStringLiteral(":/VantrelIcon/drag_drop_line.png")));
    setDragText(text);
}

void DraggableButton::setDragText(const QString &text)
{
    m_dragText = text;
    setToolTip(QStringLiteral("Return:") + text);
}

QMimeData *DraggableButton::createDragData() const
{
    // The name is written as a QDataStream string, so a receiver must read it the same way and not
    // as plain text.
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << m_dragText;
    auto *data = new QMimeData;
    data->setData(QStringLiteral("variable"), bytes);
    return data;
}

void DraggableButton::enterEvent(QEvent *event)
{
    // The function may have been renamed since the editor was made.
    if (m_editor && m_editor->plcFc())
        setDragText(m_editor->plcFc()->name());
    QPushButton::enterEvent(event);
}

void DraggableButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        auto *drag = new QDrag(this);
        // The drag takes ownership of the data. Running it through m_prompts lets the caller
        // decide how a drag is carried out.
        drag->setMimeData(createDragData());
        m_prompts.drag(drag, Qt::MoveAction, Qt::IgnoreAction);
    }
    QPushButton::mousePressEvent(event);
}
