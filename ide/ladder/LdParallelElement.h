// Parallel nodes that are elements: the base, the left and right rails and the
// vertical line.
#pragma once

#include <QDomElement>

#include "LdElement.h"
#include "ParallelNodeInterface.h"

// Joins the element side, which has the local id, to the node side, which has the input and output
// lists, so that a node of this kind can save itself with its links.
class LdParallelElement : public LdElement, public ParallelNodeInterface
{
public:
    using LdElement::LdElement;
    virtual void saveXml(QDomElement &parent) const = 0;
};

class LdLeftLineElement : public LdParallelElement
{
public:
    using LdParallelElement::LdParallelElement;
    int elementType() const override { return LeftLine; }
    int parallelKind() const override { return LeftLineKind; }
    // The left rail is the source of power and counts as powered at all times, so there is nothing
    // to work out.
    void updatePowerFlow() override { }
    bool isPowered() const override { return true; }
    void updateGeometry() override;
    void saveXml(QDomElement &parent) const override;
    int railHeight() const { return m_railHeight; }
    void setRailHeight(int h) { m_railHeight = h; }

private:
    // Comes from setRailHeight(); updateGeometry() just moves the rail to its first output.
    int m_railHeight = 0;
};

class LdRightLineElement : public LdParallelElement
{
public:
    using LdParallelElement::LdParallelElement;
    int elementType() const override { return RightLine; }
    int parallelKind() const override { return RightLineKind; }
    void saveXml(QDomElement &parent) const override;
};

// Unlike the rails it has links on both sides and saves both lists.
class LdOrElement : public LdParallelElement
{
public:
    using LdParallelElement::LdParallelElement;
    int elementType() const override { return OrLine; }
    int parallelKind() const override { return OrKind; }
    void updateGeometry() override;
    void saveXml(QDomElement &parent) const override;
};
