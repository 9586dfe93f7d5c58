// The IDE's fuzz program: every reader links most of the IDE, so one program
// serves them all and NOXA_FUZZ_READER names the reader a run feeds.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/fuzz/FuzzApplication.h"

// Each reader has the signature of libFuzzer's test function, so its address fits the table below
// and its result goes back unchanged. A new reader needs a declaration here and a row in the
// table; the name in that row is what selects it.
int buildOutputFuzz(const uint8_t *data, size_t size);
int cfcBodyFuzz(const uint8_t *data, size_t size);
int cfcClipboardFuzz(const uint8_t *data, size_t size);
int displayFileFuzz(const uint8_t *data, size_t size);
int favoritesFileFuzz(const uint8_t *data, size_t size);
int fieldTableFuzz(const uint8_t *data, size_t size);
int ioMappingFuzz(const uint8_t *data, size_t size);
int ldBodyFuzz(const uint8_t *data, size_t size);
int ldCatalogueFuzz(const uint8_t *data, size_t size);
int ldClipboardFuzz(const uint8_t *data, size_t size);
int libraryTreeFileFuzz(const uint8_t *data, size_t size);
int modbusRegisterFileFuzz(const uint8_t *data, size_t size);
int normalConfigParamsFuzz(const uint8_t *data, size_t size);
int onlineFilesFuzz(const uint8_t *data, size_t size);
int projectDocumentFuzz(const uint8_t *data, size_t size);

namespace {
struct Reader
{
    const char *name;
    int (*feed)(const uint8_t *, size_t);
};

const Reader readers[] = {
    {"build_output", buildOutputFuzz},
    {"cfc_body", cfcBodyFuzz},
    {"cfc_clipboard", cfcClipboardFuzz},
    {"display_file", displayFileFuzz},
    {"favorites_file", favoritesFileFuzz},
    {"field_table", fieldTableFuzz},
    {"io_mapping", ioMappingFuzz},
    {"ld_body", ldBodyFuzz},
    {"ld_catalogue", ldCatalogueFuzz},
    {"ld_clipboard", ldClipboardFuzz},
    {"library_tree_file", libraryTreeFileFuzz},
    {"modbus_register_file", modbusRegisterFileFuzz},
    {"normal_config_params", normalConfigParamsFuzz},
    {"online_files", onlineFilesFuzz},
    {"project_document", projectDocumentFuzz},
};

// Null until LLVMFuzzerInitialize finds a matching name. Every later input goes through this
// pointer.
int (*chosen)(const uint8_t *, size_t) = nullptr;
} // namespace

// libFuzzer calls this once before the first input, so the name is looked up once and not per
// input. The match is exact and case-sensitive: "ld_body" selects ldBodyFuzz, while "LD_BODY"
// matches no row and ends the run.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    const char *name = std::getenv("NOXA_FUZZ_READER");
    for (const Reader &reader : readers)
        if (name && std::strcmp(name, reader.name) == 0)
            chosen = reader.feed;
    // An unset variable and an unknown name both end here, with the valid names listed and exit
    // code 2, before the application is set up.
    if (!chosen) {
        std::fprintf(stderr, "NOXA_FUZZ_READER must name one of the readers:");
        for (const Reader &reader : readers)
            std::fprintf(stderr, " %s", reader.name);
        std::fprintf(stderr, "\n");
        std::exit(2);
    }
    ensureFuzzApplication();
    return 0;
}

// Calls the reader without a null check, because initialization exits the process when none was
// chosen.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return chosen(data, size);
}
