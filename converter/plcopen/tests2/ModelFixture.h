// The PLCopen parser with the search and rename operations attached, and
// minimal body operations where the model library does not give them yet.
#pragma once

#include "SearchRename.h"

#include "Errors.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace plcopen2test {

using namespace plcopen;
using xmlbinding::List;

xmlbinding::XMLClassParserPtr Parser();
Element LoadFixture(const std::string &file);
Element LoadText(const std::string &xml);
// Criteria compiled for a find text.
Value Criteria(const std::string &find, bool caseSensitive = false, bool regular = false, Value filter = Value("all"));
// Readable form of a result list: "path|r,c|r,c|context" per result.
std::vector<std::string> Describe(const Value &results);
std::string PathText(const List &path);

} // namespace plcopen2test
