// The drag handle of a FUNCTION's editor: a drag of its result, carried under
// the format "variable" as the function's name.
#pragma once

#include <QPushButton>

class PouFcEditor;
class QMimeData;
class UserPrompts;

class DraggableButton : public QPushButton
{
    Q_OBJECT
public:
    // A press of the left button starts a drag through prompts.
    DraggableButton(const QString &text, PouFcEditor *editor, UserPrompts &prompts, QWidget *parent = nullptr);

    void setDragText(const QString &text);
    QString dragText() const { return m_dragText; }
    // The data a drag from the handle carries.
    QMimeData *createDragData() const;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;

private:
    QString m_dragText;
    PouFcEditor *m_editor;
    UserPrompts &m_prompts;
};
