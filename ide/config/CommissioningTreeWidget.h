// The commissioning page's tree: the base tree routes clicks, keys and menus to the nodes.
#pragma once

#include "core/TreeWidgetHandleComponent.h"

class CommissioningTreeWidget : public TreeWidgetHandleComponent
{
public:
    using TreeWidgetHandleComponent::TreeWidgetHandleComponent;
};
