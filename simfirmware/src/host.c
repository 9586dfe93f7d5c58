/*
 * Connects the firmware to the program that hosts it and runs it from start to end. KordasimRun
 * binds the host's callback table first, because console output, LEDs, keys and the stop request
 * all go through g_host, then prepares storage, starts the tasks and waits for them. A failure
 * code shared by all threads makes HostStopRequested true and becomes the return value. Key
 * presses are collected in an atomic mask between the host's notifier and the reader.
 */
#define _GNU_SOURCE
#include "host.h"

#include "confnode.h"
#include "flash.h"
#include "fwlog.h"
#include "hmi.h"
#include "lcd.h"
#include "memarea.h"
#include "osal.h"
#include "tasks.h"

#include <errno.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

HostCallbackTable g_host;
volatile uint8_t g_ledState;
static uint8_t s_lastLedSent;
static char *s_dataFolder;
/* Set when the firmware cannot go on (its Modbus server cannot serve): every
   task ends as on the host's stop and main returns the code. */
static volatile int s_failure;

static uint8_t defaultStopRequested(void)
{
    return 0;
}

static void defaultPrint(const char *text)
{
    fputs(text, stdout);
    fflush(stdout);
}

bool HostBind(int argc, char **argv)
{
    memset(&g_host, 0, sizeof(g_host));
    /* The first argument slot carries a pointer to the table, not a program name. Only
       stopRequested and print are mandatory; other slots may be NULL and are tested before use. */
    const HostCallbackTable *t = (argc >= 1 && argv != NULL) ? (const HostCallbackTable *)argv[0] : NULL;
    bool ok = t != NULL && t->count == HOST_TABLE_COUNT && t->marker == HOST_TABLE_MARKER
              && t->endMarker == HOST_TABLE_MARKER && t->stopRequested != NULL && t->print != NULL;
    if (ok) {
        g_host = *t;
        g_host.reserved = NULL; /* never read */
    } else {
        g_host.stopRequested = defaultStopRequested;
        g_host.print = defaultPrint;
    }
    s_lastLedSent = 0;
    g_ledState = 0;
    return ok;
}

bool HostStopRequested(void)
{
    if (__atomic_load_n(&s_failure, __ATOMIC_ACQUIRE) != 0)
        return true;
    return g_host.stopRequested != NULL && (g_host.stopRequested() & 0xFF) != 0;
}

void FwFail(int code)
{
    int none = 0;
    /* Exchanges only while the code is still 0, so a later failure cannot replace the first. */
    __atomic_compare_exchange_n(&s_failure, &none, code, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE);
}

/* The string belongs to this module and is freed by the next FwSetDataFolder. */
const char *FwDataFolder(void)
{
    return s_dataFolder;
}

void FwSetDataFolder(const char *folder)
{
    free(s_dataFolder);
    s_dataFolder = NULL;
    if (folder == NULL)
        return;
    s_dataFolder = strdup(folder);
    if (s_dataFolder == NULL)
        FwPrintf("malloc: %s\n", strerror(errno));
}

int FwPrintf(const char *format, ...)
{
    /* One buffer per call: every thread prints, and each call must hand over
       its own complete text. */
    char buffer[4096];
    va_list ap;
    va_start(ap, format);
    int n = vsnprintf(buffer, sizeof(buffer), format, ap);
    va_end(ap);
    if (n < 0)
        return -1;
    void (*print)(const char *) = g_host.print ? g_host.print : defaultPrint;
    print(buffer);
    /* Text over 4095 characters is cut, and the result then counts what was printed, not what was
       asked for. */
    return n < (int)sizeof(buffer) ? n : (int)sizeof(buffer) - 1;
}

void LedUpdate(void)
{
    uint8_t state = g_ledState & 3u;
    if (state == s_lastLedSent)
        return;
    s_lastLedSent = state;
    if (g_host.setLed) {
        g_host.setLed(1, state & 1u);
        g_host.setLed(2, (state >> 1) & 1u);
    }
}

static uint16_t s_keysPressed;

void KeyNotify(void)
{
    const uint16_t keys = g_host.readKeys ? g_host.readKeys() : 0;
    /* The keys are stored before the event is set; a task woken earlier could find the mask still
       empty. */
    __atomic_fetch_or(&s_keysPressed, keys, __ATOMIC_SEQ_CST);
    HmiSetEvent(HMI_EVENT_KEY);
}

uint16_t KeysTaken(void)
{
    const uint16_t now = g_host.readKeys ? g_host.readKeys() : 0;
    return (uint16_t)(now | __atomic_exchange_n(&s_keysPressed, 0, __ATOMIC_SEQ_CST));
}

static void lcdStartup(void)
{
    LcdInit(&g_lcd);
    /* Drawn below the visible rows: the host sees the calls, the screen stays blank. */
    LcdDrawRect(&g_lcd, 1, 121, 128, 12, 0, 0);
    LcdDrawFontText(&g_lcd, &Font6x12, "Lcd init OK", (LcdRect){ 1, 121, 128, 12 }, 0, 0, 128);
    g_lcd.flush();
}

int KordasimRun(int argc, char **argv)
{
    s_failure = 0;
    if (HostBind(argc, argv) && g_host.setKeyNotifier)
        g_host.setKeyNotifier(KeyNotify);
    lcdStartup();

    FwSetDataFolder(argc >= 2 && argv != NULL ? argv[1] : NULL);

    if (SoftTimerServiceStart() != 0)
        FwPrintf("Create soft_timer failed\n");

    FlashLockInit();
    char path[4096];
    if (FwDataFolder() != NULL)
        snprintf(path, sizeof(path), "%s/sf", FwDataFolder());
    else
        snprintf(path, sizeof(path), "sf");
    FlashSetImagePath(path);
    FlashOpenImage();

    g_ledState = 2; /* LED 1 off, LED 2 on */
    /* LedUpdate masks the state to 0 to 3, so 0xFF never matches and the first update is sent. */
    s_lastLedSent = 0xFF;
    LedUpdate();

    LogInit(FLASH_LOG_AREA);
    FlashCompleteInterruptedStores();

    uint8_t name[60];
    memset(name, 0, sizeof(name));
    memcpy(name, "simulation", 10);
    /* Written on each start after the flash image is open; the PLC information page reads the
       model node back. */
    ConfWriteNode(CONF_NODE_DEVICE_NAME, name, 30);
    ConfWriteNode(CONF_NODE_MODEL, name, 60);

    CreateApplicationTasks();
    WaitRegisteredThreads();

    /* Runs after the threads have ended, so their last changes are included. */
    RetainWriteBackIfDirty();
    return __atomic_load_n(&s_failure, __ATOMIC_ACQUIRE);
}
