/*
 * Holds at most one content widget: setting another deletes the old one, and null leaves the box
 * empty.
 */
#include "InitGroupFram.h"

#include <QVBoxLayout>

InitGroupFram::InitGroupFram(QWidget *parent) : QGroupBox(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void InitGroupFram::setWidget(QWidget *widget)
{
    if (m_widget == widget)
        return;
    delete m_widget;
    m_widget = widget;
    if (widget)
        layout()->addWidget(widget);
}
