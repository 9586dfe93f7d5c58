// A group box whose title is a parameter's caption, holding one widget.
#pragma once

#include <QGroupBox>

class QVBoxLayout;

class EditTimeGroup : public QGroupBox
{
    Q_OBJECT
public:
    explicit EditTimeGroup(QWidget *parent = nullptr);
    void setWidget(QWidget *widget);

private:
    QVBoxLayout *m_layout;
};
