// The register files (".modbusreg") behind the Export and Import buttons of the
// register-tree pages: the blocks alone, below a root "modbusRegisters".
#pragma once

#include <functional>

class QDomElement;
class ModbusTreeView;
class UserPrompts;

namespace ModbusRegisterFile {
// Asks for the file and writes the blocks that `write` appends to the root.
void exportBlocks(UserPrompts *prompts, const std::function<void(QDomElement &root)> &write);
// Asks for a register file and hands its root to `read`, which appends the blocks and
// answers how many; the view resets around it and records one undo step.
// Nothing happens without a file, or when it is no register file. The view's prompts ask.
void importBlocks(ModbusTreeView *view, const std::function<int(const QDomElement &root)> &read);
} // namespace ModbusRegisterFile
