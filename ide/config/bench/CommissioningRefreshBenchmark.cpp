// The display refresh of a commissioning table of 1000 holding-register rows, every row
// with a new read; beside it the floor, the same registers decoded into plain integers
// by a loop over the same cache.
#include "config/CommissioningCategoryNode.h"
#include "config/ConfigParam.h"
#include "config/ConfigParamModel.h"
#include "config/ModbusAddessMonitor.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {
constexpr int Rows = 1000;

struct Table {
    CommissioningCategoryNode node;
    AddressCache cache;
    // Passed to every refresh of one run, so it carries over from one iteration to the next; the
    // floor keeps a vector of its own instead.
    QHash<int, int> seen;
    Table()
    {
        for (int i = 0; i < Rows; ++i) {
            auto *p = new ConfigParam;
            p->setName(QStringLiteral("P%1").arg(i));
            p->setAddress(i);
            p->setPartition(4);
            // Rows 0, 3, 6 and so on are 32 bits wide, the rest 16, so the refresh meets both
            // widths.
            p->setDataType(i % 3 == 0 ? ConfigParam::UINT32 : ConfigParam::INT16);
            node.parameters.append(p);
            // The address differs in every row, so each row gets a cache entry of its own.
            AddressCacheEntry &e = cache[p->monitorKey()];
            e.success = true;
            e.data = QByteArray("\x01\x02\x03\x04", 4);
        }
        node.allParameters = node.parameters;
    }
    void newReads()
    {
        // A changed count is what marks an entry as newly read. Without this step the floor loop
        // would skip every row from its second iteration on.
        for (AddressCacheEntry &e : cache)
            ++e.completions;
    }
};

void BM_RefreshFromCache(benchmark::State &state)
{
    Table table;
    ConfigParamModel model(&table.node, nullptr);
    for (auto _ : state) {
        table.newReads();
        model.refreshFromCache(table.cache, table.seen);
    }
    state.SetItemsProcessed(state.iterations() * Rows);
}
BENCHMARK(BM_RefreshFromCache)->Unit(benchmark::kMicrosecond);

void BM_RefreshFloor(benchmark::State &state)
{
    Table table;
    std::vector<qint64> values(Rows);
    // No count of completions is -1, so the first pass decodes all rows.
    std::vector<int> seen(Rows, -1);
    for (auto _ : state) {
        table.newReads();
        for (int i = 0; i < Rows; ++i) {
            const AddressCacheEntry &e = table.cache.value(table.node.allParameters[i]->monitorKey());
            if (!e.success || seen[i] == e.completions)
                continue;
            seen[i] = e.completions;
            // The low byte comes first: 01 02 gives 0x0201, which is 513. The casts to quint8 keep
            // a byte of 0x80 or more from turning negative before the shift.
            values[i] = quint8(e.data[0]) | (quint8(e.data[1]) << 8);
        }
        benchmark::DoNotOptimize(values.data());
    }
    state.SetItemsProcessed(state.iterations() * Rows);
}
BENCHMARK(BM_RefreshFloor)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
