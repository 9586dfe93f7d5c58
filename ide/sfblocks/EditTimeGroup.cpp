/*
 * Shows the given widget inside a group box without margins.
 */
#include "EditTimeGroup.h"

#include <QVBoxLayout>

EditTimeGroup::EditTimeGroup(QWidget *parent) : QGroupBox(parent), m_layout(new QVBoxLayout)
{
    m_layout->setSpacing(0);
    m_layout->setContentsMargins(0, 0, 0, 0);
    setLayout(m_layout);
}

void EditTimeGroup::setWidget(QWidget *widget)
{
    // Null is ignored; a further widget goes below.
    if (widget)
        m_layout->addWidget(widget);
}
