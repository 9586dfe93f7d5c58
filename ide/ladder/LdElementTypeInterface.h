// What every element of a ladder network answers: its type.
#pragma once

// Lets code holding an element of unknown class branch on elementType() instead of casting; a
// contact answers 9 and a coil 10, for example.
class LdElementTypeInterface
{
public:
    // Covers more than rung elements: lines, titles, pins and editors have numbers here too.
    enum ElementType {
        BlockTitle = 0,
        NetHeader = 1,
        Canvas = 2,
        NetworkTitle = 3,
        NetworkComment = 4,
        LeftLine = 5,
        RightLine = 6,
        OrLine = 7,
        EmptyBlock = 8,
        Contact = 9,
        Coil = 10,
        FcFbBase = 11,
        FcCall = 12,
        FbCall = 13,
        InputPin = 14,
        SubInputPin = 15,
        OutputPin = 16,
        SubOutputPin = 17,
        InputPinEditor = 18,
        OutputPinEditor = 19,
        LeftContactPin = 20,
        RightContactPin = 21,
        VariableEditor = 22
    };
    // Virtual, so an element can be deleted through a pointer to this interface.
    virtual ~LdElementTypeInterface() = default;
    virtual int elementType() const = 0;
};
