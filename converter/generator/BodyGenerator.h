#pragma once

// The body pass of one POU: types on the wires of FBD and LD diagrams, then the
// statements of the body (text bodies copied, diagrams element by element,
// block calls with EN/ENO and temporaries).

#include "BodyHost.h"

namespace xmlbinding {
class Element;
}

namespace generator {

class BodyGenerator
{
public:
    explicit BodyGenerator(BodyHost &host);
    ~BodyGenerator();
    BodyGenerator(const BodyGenerator &) = delete;
    BodyGenerator &operator=(const BodyGenerator &) = delete;

    // Gives a type to the connection points of the POU's diagram body.
    void ComputeConnectionTypes(const xmlbinding::Element &pou);
    // Appends the body's statements to the state's Program and PouActSeq.
    void ComputeProgram(const xmlbinding::Element &pou);

private:
    BodyHost &m_host;
};

} // namespace generator
