/* InitIecPro: binds the user program to the firmware and hands it the task
 * table and the program's debug and retain tables. The same for every
 * program, so it is compiled once here rather than in each build. */
#include "iec_runtime.h"
#include "quelt.h"

/* The firmware keeps its statistics in the task records, so they live here
 * rather than in the compiled resource's constant task list. */
static PlcTaskEntry plc_task_store[QUELT_MAX_TASKS];

static uint32_t plc_build_task_table(void)
{
    uint32_t count = __iec_task_count;
    if (count > QUELT_MAX_TASKS) {
        quelt_log("user program: %u tasks, only the first %u run\n", (unsigned)count, (unsigned)QUELT_MAX_TASKS);
        count = QUELT_MAX_TASKS;
    }
    for (uint32_t i = 0; i < count; ++i) {
        const IEC_TASK_DESC *task = &__iec_tasks[i];
        PlcTaskEntry *entry = &plc_task_store[i];
        PlcTaskEntry empty = {0};
        *entry = empty;
        entry->kind = task->kind;
        if (task->kind != 0)
            entry->trigger.condition = task->condition;
        else
            entry->trigger.intervalMs = task->interval_ms;
        entry->body = task->body;
        entry->shortest = 0xFFFFFFFFu;
    }
    return count;
}

QUELT_EXPORT int InitIecPro(int count, IecRuntimeInterface **cell)
{
    IecRuntimeInterface *runtime = (count >= 1 && cell) ? *cell : 0;
    if (!quelt_record_is_valid(runtime) || quelt_bind(runtime) != 0)
        return IEC_INIT_BAD_RECORD;

    *runtime->taskTable = 0;
    *runtime->taskCount = 0;
    *runtime->variableTable = 0;
    *runtime->variableCount = 0;
    *runtime->retainList = 0;
    *runtime->retainCount = 0;
    *runtime->extraMemorySize = 0;

    config_bind__(runtime->LookupRuntimeService, runtime->ResolveIqmAddress);
    /* An address that does not resolve has been logged by the firmware; the
     * variable keeps storage of its own and the program still runs. */
    if (config_init__() != 0)
        quelt_log("user program: a located variable has no address in this controller\n");

    const QueltProgramTables *tables = &quelt_program_tables;
    *runtime->taskTable = plc_task_store;
    *runtime->taskCount = plc_build_task_table();
    *runtime->variableTable = tables->variables;
    *runtime->variableCount = tables->variableCount;
    *runtime->retainList = tables->retained;
    *runtime->retainCount = tables->retainCount;
    quelt_log("user program: %u tasks, %u variables, %u retained\n", (unsigned)*runtime->taskCount,
              (unsigned)tables->variableCount, (unsigned)tables->retainCount);
    return 0;
}
