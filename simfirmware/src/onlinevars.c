/* Online commands on the loaded program: task times, variable read and write. */
#include "memarea.h"
#include "onlinecommands.h"
#include "onlineframe.h"
#include "userprog.h"

#include <string.h>

/* Layout of one task record: six 32-bit values of 4 bytes each, written one after the other. */
#define TASK_RECORD_SIZE 24u
#define VAR_RECORD_HEAD 9u
/* The record head plus two value bytes. OnlineReadVariables tests this first, so that room - pos -
   VAR_RECORD_HEAD cannot wrap below zero. */
#define VAR_RECORD_MIN_ROOM 11u

uint32_t OnlineTaskTimes(const uint8_t *req, uint8_t *reply, uint32_t room)
{
    if (room < 3)
        return 0;
    OnlineReplyHeader(req, reply);
    const uint32_t first = req[2];
    uint32_t k = req[3];
    ProgramTablesLock();
    const PlcTaskEntry *tasks = g_taskTable;
    const uint32_t count = tasks != NULL ? g_taskCount : 0;
    /* Clips the request to the table: with 5 tasks, first 3 and k 10 leave 2 records, and a first
       of 5 or more gives a reply with none. */
    if (first >= count)
        k = 0;
    else if (first + k > count)
        k = count - first;
    /* Whole records only: a room of 100 takes (100 - 3) / 24 = 4 of them, 99 bytes in all. */
    if (k > (room - 1 - 2) / TASK_RECORD_SIZE)
        k = (room - 1 - 2) / TASK_RECORD_SIZE;
    for (uint32_t i = 0; i < k; ++i) {
        const PlcTaskEntry *t = &tasks[first + i];
        uint8_t *rec = reply + 3 + TASK_RECORD_SIZE * i;
        OnlinePutU32(rec, t->lastDuration);
        OnlinePutU32(rec + 4, t->period);
        OnlinePutU32(rec + 8, t->runCount);
        OnlinePutU32(rec + 12, t->longest);
        OnlinePutU32(rec + 16, t->shortest);
        OnlinePutU32(rec + 20, t->reserved);
    }
    ProgramTablesUnlock();
    reply[2] = (uint8_t)k;
    return 3 + TASK_RECORD_SIZE * k;
}

uint32_t OnlineReadVariables(const uint8_t *req, uint32_t reqLen, uint8_t *reply, uint32_t room)
{
    if (room < 3)
        return 0;
    OnlineReplyHeader(req, reply);
    const uint32_t k = req[2];
    uint32_t pos = 3;
    uint32_t records = 0;
    ProgramTablesLock();
    /* The length test ends the loop at the last index that lies wholly in the request: a reqLen of
       11 holds two, whatever k asks for. */
    for (uint32_t n = 0; n < k && 3 + 4 * n + 4 <= reqLen; ++n) {
        if (room - pos < VAR_RECORD_MIN_ROOM)
            break;
        const uint32_t index = OnlineGetU32(req + 3 + 4 * n);
        void *value = NULL;
        uint32_t type = 0;
        uint32_t size = 0;
        /* The first index that cannot be resolved ends the reply. Records before it stay, and
           reply[2] tells how many were written. */
        if (ReadVariableByIndex(index, &value, &type, &size) != 0 || type > 59 || value == NULL)
            break;
        if (size > room - pos - VAR_RECORD_HEAD)
            break;
        uint8_t *rec = reply + pos;
        OnlinePutU32(rec, index);
        rec[4] = (uint8_t)type;
        OnlinePutU32(rec + 5, size);
        memcpy(rec + VAR_RECORD_HEAD, value, size);
        pos += VAR_RECORD_HEAD + size;
        ++records;
    }
    ProgramTablesUnlock();
    reply[2] = (uint8_t)records;
    return pos;
}

uint32_t OnlineWriteVariable(const uint8_t *req, uint32_t reqLen, uint8_t *reply, uint32_t room)
{
    if (room < 3)
        return 0;
    const uint32_t index = OnlineGetU32(req + 2);
    const uint32_t valueLen = reqLen - 9;
    void *value = NULL;
    uint32_t type = 0;
    uint32_t used = 0;
    ProgramTablesLock();
    /* Only the type is used from this lookup; the value pointer is not followed once the lock is
       released. */
    int result = ReadVariableByIndex(index, &value, &type, &used);
    ProgramTablesUnlock();
    if (result == 0) {
        /* The value must be exactly the image the variable's own type stores. */
        const uint32_t size = IecTypeSize(type);
        /* A wrong length returns 0 and builds no reply, while a failed lookup is answered with its
           result code in reply[2]. */
        if (size != 0 && valueLen != size)
            return 0;
        result = WriteVariableByIndex(index, req + 9);
    }
    OnlineReplyHeader(req, reply);
    reply[2] = (uint8_t)result;
    return 3;
}
