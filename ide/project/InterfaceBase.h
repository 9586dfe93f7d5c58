// Root of the small interfaces that components and bodies offer each other.
#pragma once

#include <QString>

class InterfaceBase
{
public:
    virtual ~InterfaceBase() = default;
    virtual QString interfaceName() const = 0;
};
