#include "Checksum.h"
#include "IecType.h"
#include "QAESEncryption.h"

#include <benchmark/benchmark.h>

static void BM_Crc16Xmodem(benchmark::State &state)
{
    const QByteArray data(int(state.range(0)), 'x');
    for (auto _ : state)
        benchmark::DoNotOptimize(crc16OfByteArray(data));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Crc16Xmodem)->Arg(1024)->Arg(256 * 1024);

static void BM_Aes256CbcEncrypt(benchmark::State &state)
{
    const QByteArray data(int(state.range(0)), 'p');
    const QByteArray key(32, 'k');
    const QByteArray iv(16, 'v');
    for (auto _ : state)
        benchmark::DoNotOptimize(QAESEncryption::Crypt(QAESEncryption::AES_256, QAESEncryption::CBC, data, key, iv));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Aes256CbcEncrypt)->Arg(64 * 1024);

static void BM_FormatValue(benchmark::State &state)
{
    const QByteArray value("\x15\xcd\x5b\x07", 4);
    for (auto _ : state) {
        benchmark::DoNotOptimize(IecType::formatValue(value, IecType::TIME));
        benchmark::DoNotOptimize(IecType::formatValue(value, IecType::REAL));
    }
}
BENCHMARK(BM_FormatValue);

BENCHMARK_MAIN();
