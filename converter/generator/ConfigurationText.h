// Text of a configuration with its resources, tasks and program instances,
// from plain records read out of the project.
#pragma once

#include "PouTextAssembly.h"
#include "ProgramChunk.h"

#include <optional>
#include <string>
#include <vector>

namespace plcgen {

struct GlobalVariable
{
    std::string name;
    std::string type; // as text, written after ": "
    std::string valueType; // the derived name or the type text, for the value
    std::optional<std::string> address;
    std::optional<std::string> initial;
};

struct GlobalVarList
{
    bool constant = false;
    bool retain = false;
    bool nonretain = false;
    std::vector<GlobalVariable> variables;
};

struct ProgramInstance
{
    std::string name;
    std::string typeName;
    std::string typeKind; // pouType of the project's POU of that name; empty when there is none
    int line = 0; // of the pouInstance element; 0 when unknown
};

struct TaskRecord
{
    std::string name;
    std::optional<std::string> single;
    std::optional<std::string> interval;
    long long priority = 0;
    std::vector<ProgramInstance> instances;
    int line = 0; // of the task element; 0 when unknown
};

struct ResourceRecord
{
    std::string name;
    std::vector<GlobalVarList> globalVars;
    std::vector<TaskRecord> tasks;
    std::vector<ProgramInstance> instances;
};

struct ConfigurationRecord
{
    std::string name;
    std::vector<GlobalVarList> globalVars;
    std::vector<ResourceRecord> resources;
    // VAR_CONFIG: the name is the instance path (resource.program.[instance.]variable).
    std::vector<GlobalVariable> configVariables;
};

// Names, types, addresses, task signals and intervals are checked first; a
// bad one raises PLCGenException located by configuration and resource.
ChunkList GenerateConfiguration(const ConfigurationRecord &configuration, const ValueRenderer &renderValue);
ChunkList GenerateResource(
    const ResourceRecord &resource, const std::string &configName, const ValueRenderer &renderValue);

} // namespace plcgen
