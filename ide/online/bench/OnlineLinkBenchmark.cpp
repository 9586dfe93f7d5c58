// The IDE's online link against the firmware's own Modbus server, each beside
// its floor measured in the same run: reading 1000 variables by debug index
// (floor: the protocol's fewest exchanges, 19 DINT records a reply, each costed
// as a plain function code 3 round trip) and downloading the largest program
// (floor: one plain round trip per data frame and one for the header).
extern "C" {
#include "flash.h"
}

#include "foundation/IecType.h"
#include "online/ModbusWorker.h"
#include "online/OnlineProtocol.h"
#include "flashimage.h"
#include "publishedvariables.h"
#include "serverthread.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <modbus.h>

#include <chrono>
#include <filesystem>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

// The firmware core of the run, its data folder removed when the run ends.
struct Core
{
    std::string folder = startFirmwareCore();
    ~Core()
    {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

const std::string &core()
{
    static const Core c;
    return c.folder;
}

// Seconds of n plain reads of `registers` holding registers on the same server.
double plainRoundTrips(int port, size_t n, int registers)
{
    modbus_t *ctx = modbus_new_tcp("127.0.0.1", port);
    if (modbus_connect(ctx) != 0) {
        modbus_free(ctx);
        return -1;
    }
    uint16_t regs[125];
    const auto t0 = Clock::now();
    for (size_t i = 0; i < n; ++i)
        if (modbus_read_registers(ctx, 1000, registers, regs) != registers) {
            modbus_close(ctx);
            modbus_free(ctx);
            return -1;
        }
    const double s = std::chrono::duration<double>(Clock::now() - t0).count();
    modbus_close(ctx);
    modbus_free(ctx);
    return s;
}

void report(benchmark::State &state, double link, double floor)
{
    const double n = double(state.iterations());
    state.counters["link_s"] = link / n;
    state.counters["floor_s"] = floor / n;
    state.counters["ratio"] = floor > 0 ? link / floor : 0;
}

void BM_LinkRead1000Variables(benchmark::State &state)
{
    core();
    PublishedVariables vars;
    ServerThread server;
    ModbusWorker worker;
    worker.openTcpConnection(QStringLiteral("127.0.0.1"), server.port(), 1);
    OnlineVarRequestList list;
    for (int i = 0; i < 1000; ++i)
        list.append(qMakePair(i, int(IecType::DINT)));
    const QVariant request = QVariant::fromValue(list);
    int answered = 0;
    QObject::connect(&worker, &ModbusWorker::readVarReturn, [&answered](bool ok, QVariant map) {
        answered = ok ? map.value<OnlineVarValueMap>().size() : -1;
    });
    // A reply holds 19 DINT records (13 bytes each).
    const size_t fewest = (1000 + 18) / 19;
    double link = 0, floor = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        worker.readVarListValue(request);
        link += std::chrono::duration<double>(Clock::now() - t0).count();
        if (answered != 1000) {
            state.SkipWithError("read failed");
            return;
        }
        // About as long as such a reply: 19 records, 124 registers.
        const double plain = plainRoundTrips(server.port(), fewest, 124);
        if (plain < 0) {
            state.SkipWithError("plain read failed");
            return;
        }
        floor += plain;
    }
    report(state, link, floor);
    worker.closeConnection();
}
BENCHMARK(BM_LinkRead1000Variables)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_LinkDownloadLargestProgram(benchmark::State &state)
{
    core();
    ServerThread server;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("prog.bin"));
    std::vector<uint8_t> archive(FLASH_PROGRAM_LIMIT - 7 - 24 - 64);
    for (size_t i = 0; i < archive.size(); ++i)
        archive[i] = uint8_t(i * 131 + (i >> 11));
    const auto image = flashimage::programImage({{'a', std::vector<uint8_t>(64, 1)}, {'f', archive}});
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)
        || file.write(reinterpret_cast<const char *>(image.data()), qint64(image.size())) != qint64(image.size())) {
        state.SkipWithError("no image file");
        return;
    }
    file.close();
    ModbusWorker worker;
    worker.openTcpConnection(QStringLiteral("127.0.0.1"), server.port(), 1);
    bool sent = false;
    QObject::connect(&worker, &ModbusWorker::sendFileEnd, [&sent](bool ok, int) { sent = ok; });
    const size_t frames = size_t(OnlineProtocol::downloadFrameCount(quint32(image.size())));
    double link = 0, floor = 0;
    for (auto _ : state) {
        sent = false;
        const auto t0 = Clock::now();
        worker.sendFile(FileProgram, path);
        link += std::chrono::duration<double>(Clock::now() - t0).count();
        if (!sent) {
            state.SkipWithError("download failed");
            return;
        }
        const double plain = plainRoundTrips(server.port(), frames + 1, 125);
        if (plain < 0) {
            state.SkipWithError("plain read failed");
            return;
        }
        floor += plain;
    }
    report(state, link, floor);
    state.counters["frames"] = double(frames);
    worker.closeConnection();
}
BENCHMARK(BM_LinkDownloadLargestProgram)->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
