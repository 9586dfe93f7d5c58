// The display tree of the HMI editor window; all of its behaviour comes from
// the component tree widget.
#pragma once

#include "core/TreeWidgetHandleComponent.h"

class DisplayTreeWidget : public TreeWidgetHandleComponent
{
    Q_OBJECT
public:
    explicit DisplayTreeWidget(QWidget *parent = nullptr) : TreeWidgetHandleComponent(parent) { }
};
