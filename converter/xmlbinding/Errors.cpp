/*
 * Fills the "%s" and "%d" places of a message, in order, with texts the caller has already
 * converted.
 */
#include "Errors.h"

namespace xmlbinding {

namespace {

std::string substitute(const char *format, const std::vector<const std::string *> &args)
{
    std::string out;
    size_t next = 0;
    for (const char *p = format; *p; ++p) {
        // Once the arguments run out, a place is copied as it stands: "%s and %s" with only "x"
        // gives "x and %s".
        if (*p == '%' && (p[1] == 's' || p[1] == 'd') && next < args.size()) {
            out += *args[next++];
            ++p;
        } else if (*p == '%' && p[1] == '%') {
            out += '%';
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

} // namespace

std::string formatMessage(const char *format, const std::string &a) { return substitute(format, {&a}); }

std::string formatMessage(const char *format, const std::string &a, const std::string &b)
{
    return substitute(format, {&a, &b});
}

} // namespace xmlbinding
