// The PLCopen model's parser, set up from the schemas in the source tree.
#pragma once

#include "PLCOpenModel.h"

#include "Errors.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace plcopen2test {

using namespace plcopen;
using xmlbinding::List;

xmlbinding::XMLClassParser &Parser();
Element LoadFixture(const std::string &file);
Element LoadText(const std::string &xml);
// Criteria compiled the way the model's own Search operations expect them.
Value ModelCriteria(const std::string &find, bool caseSensitive = false, bool regular = false, Value filter = Value("all"));
// The model's compiled address pattern for a leading part.
Value ModelAddressPattern(const std::string &leading);
// The element or elements a member holds, as a vector.
std::vector<Element> all(const Value &v);
// Readable form of a result list: "path|r,c|r,c|context" per result.
std::vector<std::string> Describe(const Value &results);
std::string PathText(const List &path);

} // namespace plcopen2test
