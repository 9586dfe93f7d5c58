// Where every dialog of the program opens: within the room of the smallest
// screen and centred on the window it opens over, also the message boxes and
// the dialogs made without a parent. Installed once on the application.
#pragma once

#include <QObject>

class QDialog;

class DialogPlacement : public QObject
{
    Q_OBJECT
public:
    explicit DialogPlacement(QObject *parent = nullptr);

    // Its size as its content asks, bounded by the room, then its place on its
    // window; a dialog its code moved keeps that place, only kept on the screen.
    static void place(QDialog *dialog, bool placedByCode);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QDialog *m_showing = nullptr;
};
