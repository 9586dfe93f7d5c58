// Parses and walks generated documents of growing size; the cost should grow
// linearly with the number of items. Floor, measured in the same run: the same text
// parsed by libxml2 alone and the same items summed from its tree.
#include "../tests/TestSchema.h"

#include "benchfloor.h"

#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdlib>

using namespace xmlbinding;

namespace {

// The static is built by the first call and handed out by reference after that, so all sizes and
// iterations run against one parser.
XMLClassParserPtr &parser()
{
    static XMLClassParserPtr p = testschema::projectParser(XMLBINDING_TEST_DATA "/project.xsd");
    return p;
}

// Item i carries the id i and the value 3i, so n items sum to 2n(n-1): 130560 for 256. The list in
// the body gets n more children, b for an even index and a for an odd one, so the choice content
// grows with n as well.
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

// The plainest parse and walk: libxml2's tree, the items' id attribute and value text summed.
long long plainParseAndWalk(const std::string &xml)
{
    xmlDocPtr doc = xmlReadMemory(xml.data(), int(xml.size()), nullptr, nullptr, XML_PARSE_NONET);
    long long sum = 0;
    for (xmlNodePtr n = xmlDocGetRootElement(doc)->children; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE || xmlStrcmp(n->name, BAD_CAST "item") != 0)
            continue;
        xmlChar *id = xmlGetProp(n, BAD_CAST "id");
        sum += std::atoll(reinterpret_cast<const char *>(id));
        xmlFree(id);
        // An item is generated with a single child element, its value, so the node type is test
        // enough and the name isn't compared.
        for (xmlNodePtr v = n->children; v; v = v->next) {
            if (v->type == XML_ELEMENT_NODE) {
                xmlChar *text = xmlNodeGetContent(v);
                sum += std::atoll(reinterpret_cast<const char *>(text));
                xmlFree(text);
            }
        }
    }
    xmlFreeDoc(doc);
    return sum;
}

void ParseAndWalk(benchmark::State &state)
{
    std::string xml = document(state.range(0));
    noxatest::BesideFloor clock;
    for (auto _ : state) {
        Integer sum = 0;
        clock.work([&] {
            auto [root, error] = parser()->LoadXMLString(xml);
            if (error)
                state.SkipWithError(error->message.c_str());
            Value items = root.call("getitem");
            for (const auto &item : *items.toList()) {
                Element e = item.toElement();
                sum += e.call("getid").toInt() + e.call("getvalue").toInt();
            }
            // The first getcontent gives the body's chosen element, the list; the second gives the
            // a and b elements inside it.
            Value content = root.call("getbody").toElement().call("getcontent").toElement().call("getcontent");
            benchmark::DoNotOptimize(sum);
            benchmark::DoNotOptimize(content.toList()->size());
        });
        long long plain = 0;
        clock.floor([&] { plain = plainParseAndWalk(xml); });
        // Equal sums show that both sides read the same items; without that the two times couldn't
        // be compared.
        if (plain != sum)
            state.SkipWithError("the floor read other values");
    }
    clock.report(state);
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

// Steps of 4 give five sizes, 256, 1024, 4096, 16384 and 65536, for the linear fit.
BENCHMARK(ParseAndWalk)
    ->RangeMultiplier(4)
    ->Range(256, 65536)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
