// The structures of the compiled program's POUS.h and of the runtime's value
// forms, member by member: a variable's C path must name members they have.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace tabwright {

struct HeaderMember
{
    std::string type; // the C type name, without '*'
    bool pointer = false;
    std::vector<long long> dims; // name[2][3]
};

// structure type name -> member name -> member
using HeaderLayouts = std::map<std::string, std::map<std::string, HeaderMember>>;

// The structures "typedef struct { ... } NAME;" of the header, with the
// runtime's __IEC_<T>_t and __IEC_<T>_p forms of the elementary types.
HeaderLayouts readHeaderLayouts(const std::string &header);

// Follows the C path's members and indexes ("X.value.table[2]") from the
// root's type. Empty when the path fits, or leaves what the layouts know (a
// type they do not hold, a pointer); else what is wrong with it.
std::string pathFault(const HeaderLayouts &layouts, const std::string &rootType, const std::string &path);

} // namespace tabwright
