// Fuzz target of pouconv: any bytes as the project document, loaded, checked
// against the schema and converted to Structured Text in memory.
#include "WalkSupport.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);
    try {
        const xmlbinding::Element project = walktest::Load(text);
        if (!project.isNull())
            walktest::Convert(project);
    } catch (const std::runtime_error &) {
        // A refused document is the converter's answer; a logic error is a fault
        // and escapes.
    }
    return 0;
}
