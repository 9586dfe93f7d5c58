// The build output reader's fuzz target over damaged output and sources.
#include <gtest/gtest.h>

#include <QByteArray>

// Feeds six fixed inputs to the fuzz entry point; as that function returns 0 on its only path, the
// real check is that no input brings the process down.
int buildOutputFuzz(const uint8_t *data, size_t size);

namespace {
// A literal with its NUL bytes.
template <size_t N> QByteArray bytes(const char (&text)[N]) { return QByteArray(text, int(N - 1)); }
} // namespace

TEST(BuildOutputFuzz, DamagedOutputAndSources)
{
    // The first and last inputs hold no NUL, so the target uses the same bytes as plc.st and as
    // tool output.
    const QByteArray inputs[] = {
        QByteArray(),
        bytes("PROGRAM\n\0@:1: error: x\n"),
        bytes("PROGRAM a b c\nVAR\n\0@:2: error: x\n@:2-1..2-3: error: y"),
        bytes("\0@:99999999999999999999: error:\n@:-1: error:\r\r\n\xff\xfe plc.st error:"),
        bytes("FUNCTION_BLOCK fb\n  x; (*FBD id[]*)\n  y; (*FBD id[12345678901234567890]*)\n\0@:3: error: e"),
        bytes("\t\t\t/plc.elf\nretain_mem_size::::\nretain_mem_size:-5\n\t-1\t\t\t\t/plc.elf"),
    };
    for (const QByteArray &input : inputs)
        EXPECT_EQ(buildOutputFuzz(reinterpret_cast<const uint8_t *>(input.constData()), size_t(input.size())), 0);
}
