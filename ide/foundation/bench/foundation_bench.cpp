// Checksums, encryption and value formatting, each beside its floor measured in the
// same run: Qt's own CRC-16 over the same bytes; the cipher's CBC chaining alone, each
// block XORed with the one before, without the rounds; the same two values turned into
// text by QString::number.
#include "foundation/Checksum.h"
#include "foundation/IecType.h"
#include "foundation/QAESEncryption.h"
#include "foundation/bench/BenchFloor.h"

#include <QByteArray>
#include <QString>

#include <cstring>

#include <benchmark/benchmark.h>

// Each iteration runs the checksum and then its floor over the same buffer, so a change in machine
// load falls on both sums alike.
static void BM_Crc16Xmodem(benchmark::State &state)
{
    const QByteArray data(int(state.range(0)), 'x');
    BesideFloor clock;
    for (auto _ : state) {
        // DoNotOptimize makes the result count as used; without it the compiler could drop the
        // call and time nothing.
        clock.work([&] { benchmark::DoNotOptimize(crc16OfByteArray(data)); });
        clock.floor([&] { benchmark::DoNotOptimize(qChecksum(data.constData(), uint(data.size()))); });
    }
    clock.report(state);
    // The loop's own time spans work and floor together, so the byte rate does too; the counters
    // from report() keep them apart.
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Crc16Xmodem)->Arg(1024)->Arg(256 * 1024);

static void BM_Aes256CbcEncrypt(benchmark::State &state)
{
    const QByteArray data(int(state.range(0)), 'p');
    const QByteArray key(32, 'k');
    const QByteArray iv(16, 'v');
    BesideFloor clock;
    for (auto _ : state) {
        clock.work([&] {
            benchmark::DoNotOptimize(QAESEncryption::Crypt(QAESEncryption::AES_256, QAESEncryption::CBC, data, key, iv));
        });
        // The output buffer is allocated inside the timed part, so the floor pays for its own
        // result as a cipher call would.
        clock.floor([&] {
            QByteArray out(data.size(), '\0');
            char previous[16];
            std::memcpy(previous, iv.constData(), 16);
            // Whole blocks only: 64 * 1024 bytes make 4096 steps of 16, and a shorter tail would
            // be left out.
            for (int at = 0; at + 16 <= data.size(); at += 16) {
                // previous carries the chain: it enters as the vector or the last output block and
                // leaves as the next one, so the blocks cannot be worked independently.
                for (int i = 0; i < 16; ++i)
                    previous[i] = char(previous[i] ^ data[at + i] ^ key[i]);
                std::memcpy(out.data() + at, previous, 16);
            }
            benchmark::DoNotOptimize(out.data());
        });
    }
    clock.report(state);
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Aes256CbcEncrypt)->Arg(64 * 1024);

static void BM_FormatValue(benchmark::State &state)
{
    // Read on a little-endian machine these bytes are 0x075bcd15, so raw is 123456789 and the
    // floor's first text is T#123456789ms; the same bits as a float are a tiny number, about
    // 1.65e-34.
    const QByteArray value("\x15\xcd\x5b\x07", 4);
    quint32 raw = 0;
    std::memcpy(&raw, value.constData(), 4);
    float real = 0;
    std::memcpy(&real, value.constData(), 4);
    BesideFloor clock;
    for (auto _ : state) {
        clock.work([&] {
            benchmark::DoNotOptimize(IecType::formatValue(value, IecType::TIME));
            benchmark::DoNotOptimize(IecType::formatValue(value, IecType::REAL));
        });
        clock.floor([&] {
            benchmark::DoNotOptimize(QStringLiteral("T#") + QString::number(raw) + QStringLiteral("ms"));
            benchmark::DoNotOptimize(QString::number(double(real)));
        });
    }
    clock.report(state);
}
BENCHMARK(BM_FormatValue);

BENCHMARK_MAIN();
