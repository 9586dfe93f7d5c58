// Reader of the ";"-separated standard function table and the block index.
#pragma once

#include "BlockInfos.h"

#include <deque>
#include <istream>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace plcconv {

using CsvRow = std::vector<std::string>;
using CsvTable = std::deque<CsvRow>;

class StdLibraryError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

CsvTable csv_file_to_table(std::istream &file);
// Drops rows up to and including the title row; returns its column names.
CsvRow find_section(const std::string &section_name, CsvTable &table);
std::map<std::string, std::string> get_standard_funtions_input_variables(CsvTable &table);
std::vector<BlockParameter> csv_input_translate(
    const std::string &str_decl, const std::map<std::string, std::string> &variables, int base);
std::vector<BlockCategory> get_standard_funtions(CsvTable &table);

// The text between the first two double quotes (or after a single one).
std::string QuotedPart(const std::string &cell);
std::string BlockUsage(const BlockInfos &infos);

// Name to (category, description) in first-appearance order; the
// descriptions point into the category list they were built from.
struct StdBlockIndex
{
    std::vector<std::string> order;
    std::map<std::string, std::vector<std::pair<std::string, const BlockInfos *>>> entries;
};

// Fixes comment and usage of every description, then indexes them.
StdBlockIndex IndexStdBlocks(std::vector<BlockCategory> &categories);

} // namespace plcconv
