/*
 * Reorders and removes the programs of a task by position; a position out of range, or a move past
 * either end, changes nothing.
 */
#include "TaskConfig.h"

void TaskConfig::moveProgramUp(int position)
{
    if (position >= 1 && position < m_programs.size())
        m_programs.swapItemsAt(position, position - 1);
}

void TaskConfig::moveProgramDown(int position)
{
    if (position >= 0 && position < m_programs.size() - 1)
        m_programs.swapItemsAt(position, position + 1);
}

void TaskConfig::removeProgramAt(int position)
{
    if (position >= 0 && position < m_programs.size())
        m_programs.removeAt(position);
}
