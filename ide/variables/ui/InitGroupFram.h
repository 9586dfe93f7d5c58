// A group box that holds one widget in a margin-less vertical layout; the
// insert-variable form uses it as the holder of its name entry frame.
#pragma once

#include <QGroupBox>

class InitGroupFram : public QGroupBox
{
    Q_OBJECT
public:
    explicit InitGroupFram(QWidget *parent = nullptr);
    void setWidget(QWidget *widget);
    void setContentWidget(QWidget *widget) { setWidget(widget); }
    QWidget *widget() const { return m_widget; }

private:
    QWidget *m_widget = nullptr;
};
