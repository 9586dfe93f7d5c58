// The description of one callable block, shared across the converter.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace plcconv {

struct BlockParameter
{
    std::string name;
    std::string type;
    std::string modifier = "none";
    bool operator==(const BlockParameter &o) const
    {
        return name == o.name && type == o.type && modifier == o.modifier;
    }
};

struct BlockInfos
{
    std::string name;
    std::string type;
    bool extensible = false;
    std::vector<BlockParameter> inputs;
    std::vector<BlockParameter> outputs;
    std::string comment;
    std::string usage;
    int baseinputnumber = 1;
    std::string filter;
    // Further named columns of the function table, with their cell text.
    std::map<std::string, std::string> extra;
};

struct BlockCategory
{
    std::string name;
    std::vector<BlockInfos> list;
};

} // namespace plcconv
