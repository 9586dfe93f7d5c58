// Page size and per-language scaling of the content header.
#include "ModelSupport.h"

namespace plcopen {

namespace {

Value pair(const Value &x, const Value &y) { return Value(List {x, y}); }

// Maps a language name to the child element that holds its scaling. The match is exact, so "fbd"
// is as unknown as "ST"; null tells the callers to leave the document alone.
const char *languageChild(const std::string &language)
{
    if (language == "FBD")
        return "fbd";
    if (language == "LD")
        return "ld";
    if (language == "SFC")
        return "sfc";
    return nullptr;
}

// Only the numbers 0 and 0.0 count as zero. An empty value or a text does not, so it cannot
// trigger the removal in setpageSize.
bool isZero(const Value &v)
{
    if (v.isInt())
        return v.toInt() == 0;
    if (v.isFloat())
        return v.toFloat() == 0.0;
    return false;
}

} // namespace

void _updateContentHeaderClasses()
{
    auto info = ClassOf("coordinateInfo", std::string("contentHeader"));
    Attach(info, "setpageSize", [](const Args &a) {
        Element e = self(a);
        // A size of 0 by 0 stands for no page size and removes the element, which matches
        // getpageSize giving {0, 0} when there is none. Both must be zero: (0, 100) is stored as
        // given.
        if (isZero(arg(a, 1)) && isZero(arg(a, 2))) {
            if (!childOf(e, "pageSize").isNull())
                e.call("deletepageSize");
            return Value();
        }
        // Added only when missing, so a present pageSize is updated in place. The child is looked
        // up afterwards because it may just have been created.
        if (childOf(e, "pageSize").isNull())
            e.call("addpageSize");
        Element size = childOf(e, "pageSize");
        size.call("setx", {arg(a, 1)});
        size.call("sety", {arg(a, 2)});
        return Value();
    });
    Attach(info, "getpageSize", [](const Args &a) {
        Element size = childOf(self(a), "pageSize");
        if (size.isNull())
            return pair(0, 0);
        return pair(size.call("getx"), size.call("gety"));
    });
    Attach(info, "setscaling", [](const Args &a) {
        const char *child = languageChild(textOr(arg(a, 1)));
        if (!child)
            return Value();
        // Nothing is created on the way, unlike in setpageSize: the language child and its scaling
        // are expected to exist.
        Element scaling = childOf(childOf(self(a), child), "scaling");
        scaling.call("setx", {arg(a, 2)});
        scaling.call("sety", {arg(a, 3)});
        return Value();
    });
    Attach(info, "getscaling", [](const Args &a) {
        const char *child = languageChild(textOr(arg(a, 1)));
        if (!child)
            return pair(0, 0);
        Element scaling = childOf(childOf(self(a), child), "scaling");
        return pair(scaling.call("getx"), scaling.call("gety"));
    });

    // The header holds no sizes itself; its operations pass the work to the operations of the same
    // names on coordinateInfo.
    auto header = ClassOf("contentHeader", std::string("project"));
    Attach(header, "setpageSize", [](const Args &a) {
        return childOf(self(a), "coordinateInfo").call("setpageSize", {arg(a, 1), arg(a, 2)});
    });
    Attach(header, "getpageSize", [](const Args &a) {
        Element info = childOf(self(a), "coordinateInfo");
        return info.isNull() ? pair(0, 0) : info.call("getpageSize");
    });
    Attach(header, "setscaling", [](const Args &a) {
        Element info = childOf(self(a), "coordinateInfo");
        Value table = arg(a, 1);
        if (!table.isRecord())
            return Value();
        auto entries = table.toRecord()->fields(); // as they stand when the call begins
        // Takes entries such as "FBD" with {8, 10}. One that is not a two-value list is skipped
        // without stopping the rest, and an unknown language is dropped by setscaling of
        // coordinateInfo.
        for (const auto &[language, xy] : entries)
            if (xy.isList() && xy.toList()->size() == 2)
                info.call("setscaling", {Value(language), xy.toList()->at(0), xy.toList()->at(1)});
        return Value();
    });
    Attach(header, "getscaling", [](const Args &a) {
        Element info = childOf(self(a), "coordinateInfo");
        auto table = xmlbinding::makeMap();
        // All three languages are present in the result, with {0, 0} when coordinateInfo is
        // missing, so callers need not test for a key.
        for (const char *language : {"FBD", "LD", "SFC"})
            table->set(language, info.isNull() ? pair(0, 0) : info.call("getscaling", {Value(language)}));
        return Value(table);
    });
}

} // namespace plcopen
