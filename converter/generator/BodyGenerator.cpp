#include "BodyGenerator.h"

namespace generator {

BodyGenerator::BodyGenerator(BodyHost &host) : m_host(host) { }

BodyGenerator::~BodyGenerator() = default;

void BodyGenerator::ComputeConnectionTypes(const xmlbinding::Element &) { }

void BodyGenerator::ComputeProgram(const xmlbinding::Element &) { }

} // namespace generator
