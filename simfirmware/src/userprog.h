#ifndef KORDASIM_USERPROG_H
#define KORDASIM_USERPROG_H

#include "progiface.h"

#include <stdbool.h>
#include <stdint.h>

/* What the loaded program published; cleared before its library is released.
   Readers on other threads hold ProgramTablesLock while they use them. */
extern PlcTaskEntry *volatile g_taskTable;
extern volatile uint32_t g_taskCount;
extern DebugVarDescriptor *volatile g_varTable;
extern volatile uint32_t g_varCount;
extern uint32_t *volatile g_retainList;
extern volatile uint32_t g_retainCount;

void ProgramTablesLock(void);
void ProgramTablesUnlock(void);

#define PART_MEMORY_SIZE 0x100000u
#define PROGRAM_POOL_SIZE 0x100000u
#define PROGRAM_MAX_PARTS 6u

/* Reads the stored image's parts into memory and loads the library; 0 or an alarm code. */
int LoadProFileParts(void);
/* Why an image was refused: the part at fault ('a' to 'f'; 0 the image as a
   whole) and what is wrong with it, in words for the user. */
typedef struct ProgramImageRefusal
{
    char part;
    char reason[160];
} ProgramImageRefusal;
/* Checks a program image of the given length at a flash offset as the loader
   would take it (part table, part positions, part CRCs) and its master tables
   as the masters would bind them (an empty one is no table), and the memory
   the model has for it: 0, 30, 1, the table's 32, 51 or 52, or 32 for parts
   beyond the program memory or a program and Modbus data beyond the data
   memory, with the refusal told when one is given. */
int ProgramImageCheck(uint32_t flashOffset, uint32_t length, ProgramImageRefusal *refusal);
/* Copies plc.dll to plc_r.dll, loads the copy; address of InitIecPro or NULL. */
InitIecProFunction LoadUserProgramDll(void);
/* The identity of the loaded program (its stored image's record and its library's
   bytes); never 0 once a program was loaded, 0 before. */
uint64_t ProgramIdentity(void);
void UnloadUserProgramDll(void);

/* The whole load the PLC task runs when its load request is set. */
void ProgramLoad(void);
/* Stores the staged program image of a completed download, clears the retain
   image and requests a load, in one step against the load's read of the store. */
void ProgramStoreDownload(uint32_t stagedLength);

/* Part positions in the part memory after a load (NULL when absent). */
const uint8_t *ProgramPart(char tag, uint32_t *length);
/* Changes whenever the parts are cleared or loaded again. */
uint32_t ProgramPartsGeneration(void);
/* Held by the loader while it replaces the parts and by readers of the display
   image while they draw from it, so that no load changes the image under a draw.
   Recursive; taken before the tables lock, never inside it. */
void ProgramPartsReadLock(void);
void ProgramPartsReadUnlock(void);
/* Flash position and length of the project archive part 'f'; 0 when present. */
int ProgramArchiveLocation(uint32_t *flashOffset, uint32_t *length);

/* Bump allocation from the program pool, NULL when it does not fit. */
void *ProgramPoolAlloc(uint32_t size);

/* The runtime services the program asks for by name. */
void *LookupRuntimeService(const char *name);
int LogToHost(const char *format, ...);
uint32_t RuntimeRand(uint32_t n);
int DaysOfMonth(int year, int month);

#endif
