// Parses and walks generated documents of growing size; the cost should grow
// linearly with the number of items.
#include "../tests/TestSchema.h"

#include <benchmark/benchmark.h>

using namespace xmlbinding;

namespace {

XMLClassParserPtr &parser()
{
    static XMLClassParserPtr p = testschema::projectParser(XMLBINDING_TEST_DATA "/project.xsd");
    return p;
}

std::string document(int64_t items)
{
    std::string xml
        = "<project xmlns=\"urn:noxa:test\" name=\"big\"><header author=\"bench\"><title>T</title></header>";
    for (int64_t i = 0; i < items; ++i)
        xml += "<item id=\"" + std::to_string(i) + "\"><value>" + std::to_string(i * 3) + "</value></item>";
    xml += "<body><list>";
    for (int64_t i = 0; i < items; ++i)
        xml += i % 2 ? "<a>text</a>" : "<b id=\"1\"/>";
    xml += "</list></body></project>";
    return xml;
}

void ParseAndWalk(benchmark::State &state)
{
    std::string xml = document(state.range(0));
    for (auto _ : state) {
        auto [root, error] = parser()->LoadXMLString(xml);
        if (error)
            state.SkipWithError(error->message.c_str());
        Integer sum = 0;
        Value items = root.call("getitem");
        for (const auto &item : *items.toList()) {
            Element e = item.toElement();
            sum += e.call("getid").toInt() + e.call("getvalue").toInt();
        }
        Value content = root.call("getbody").toElement().call("getcontent").toElement().call("getcontent");
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(content.toList()->size());
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(ParseAndWalk)
    ->RangeMultiplier(4)
    ->Range(256, 65536)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
