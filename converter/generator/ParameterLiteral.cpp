/*
 * Accepts or refuses a parameter's value text by comparing it with the form its type allows and,
 * for integers and TIME, the resulting number with the permitted range. The whole text has to
 * match, so surrounding blanks, a leading plus or trailing characters refuse it. A type that none
 * of the branches handles refuses every value.
 */
#include "ParameterLiteral.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <regex>

namespace generator {

namespace {

// Sets lo and hi, both inclusive, only when it returns true. The bit string types take the
// unsigned range of their width, so BYTE ends at 255.
bool intRange(const std::string &type, long double &lo, long double &hi)
{
    static const std::map<std::string, std::pair<long double, long double>> ranges {
        {"SINT", {-128.0L, 127.0L}}, {"INT", {-32768.0L, 32767.0L}}, {"DINT", {-2147483648.0L, 2147483647.0L}},
        {"LINT", {-9223372036854775808.0L, 9223372036854775807.0L}}, {"USINT", {0.0L, 255.0L}},
        {"UINT", {0.0L, 65535.0L}}, {"UDINT", {0.0L, 4294967295.0L}}, {"ULINT", {0.0L, 18446744073709551615.0L}},
        {"BYTE", {0.0L, 255.0L}}, {"WORD", {0.0L, 65535.0L}}, {"DWORD", {0.0L, 4294967295.0L}},
        {"LWORD", {0.0L, 18446744073709551615.0L}}};
    auto it = ranges.find(type);
    if (it == ranges.end())
        return false;
    lo = it->second.first;
    hi = it->second.second;
    return true;
}

std::string upper(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return s;
}

} // namespace

bool IsParameterLiteral(const std::string &typeName, const std::string &value)
{
    const std::string type = upper(typeName);
    long double lo = 0, hi = 0;
    if (type == "BOOL") {
        const std::string v = upper(value);
        return v == "TRUE" || v == "FALSE";
    }
    if (intRange(type, lo, hi)) {
        static const std::regex number("-?[0-9]{1,20}");
        if (!std::regex_match(value, number))
            return false;
        const long double v = std::stold(value);
        return v >= lo && v <= hi;
    }
    if (type == "REAL" || type == "LREAL") {
        static const std::regex fixed("-?[0-9]{1,15}\\.[0-9]{2}");
        return std::regex_match(value, fixed);
    }
    if (type == "TIME") {
        static const std::regex time("T#([0-9]{1,6})h([0-9]{1,6})m([0-9]{1,6})s([0-9]{1,6})ms");
        std::smatch m;
        if (!std::regex_match(value, m, time))
            return false;
        // Six digits a field at most keep this sum far inside a long long. T#1h2m3s4ms gives 3723
        // seconds and so 3723004; minutes and seconds may exceed 59, as only the total is limited.
        const long long ms = ((std::stoll(m[1]) * 60 + std::stoll(m[2])) * 60 + std::stoll(m[3])) * 1000 + std::stoll(m[4]);
        return ms <= 2147483647LL;
    }
    return false;
}

} // namespace generator
