// The toolbar's state of the last build or download: blank, idle with a text,
// busy with the shared animation, "Failed!" in red or "Success!" in green.
#pragma once

#include <QLabel>
#include <QPointer>

class QMovie;

enum CompileLabelState { LabelBlank = 0, LabelIdle = 1, LabelBusy = 2, LabelFailed = 3, LabelSucceeded = 4 };

class CompileStateLable : public QLabel
{
    Q_OBJECT
public:
    explicit CompileStateLable(QMovie *busyMovie = nullptr, QWidget *parent = nullptr);

    void setState(int state);
    int state() const { return m_state; }

private:
    QPointer<QMovie> m_busyMovie;
    int m_state = LabelBlank;
};
