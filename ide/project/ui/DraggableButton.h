// The drag handle of a FUNCTION's editor: a drag of its result, carried under
// the format "variable" as the function's name.
#pragma once

#include <QPushButton>

#include <functional>

class PouFcEditor;
class QMimeData;

class DraggableButton : public QPushButton
{
    Q_OBJECT
public:
    DraggableButton(const QString &text, PouFcEditor *editor, QWidget *parent = nullptr);

    void setDragText(const QString &text);
    QString dragText() const { return m_dragText; }
    // The data a drag from the handle carries.
    QMimeData *createDragData() const;

    // Runs a started drag; scripted runs replace the toolkit's modal drag.
    using DragRunner = std::function<void(QMimeData *data)>;
    static void setDragRunner(DragRunner runner);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;

private:
    QString m_dragText;
    PouFcEditor *m_editor;
};
