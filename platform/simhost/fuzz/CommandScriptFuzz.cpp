// Kordaview's text commands (standard input or --script) on any bytes, one
// line at a time, as the host reads them; with and without a window open,
// with and without an LCD. Time passes at once.
#include "commandscript.h"
#include "hoststate.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    HostState state;
    size_t emitted = 0;
    state.emit = [&emitted](const std::string &line) { emitted += line.size(); };
    // The first byte picks the front: an LCD or none, a window open or not.
    const uint8_t front = size > 0 ? data[0] : 0;
    state.setHasLcd((front & 1) == 0);
    state.setWindowOpen((front & 2) != 0);
    CommandScript script(state, [](long) {});
    const std::string text(reinterpret_cast<const char *>(data), size);
    for (size_t at = size > 0 ? 1 : 0; at <= text.size();) {
        const size_t end = std::min(text.find('\n', at), text.size());
        if (script.execute(text.substr(at, end - at)) == CommandScript::Quit)
            break;
        at = end + 1;
    }
    state.takeClicks();
    return 0;
}
