#ifndef KORDASIM_HMIPAGE_H
#define KORDASIM_HMIPAGE_H

/* The HMI's pages and the framework they share. Only the HMI task calls these. */

#include "lcd.h"

#include <stdint.h>

enum
{
    HMI_EV_KEY = 1,
    HMI_EV_RUNSTATE = 2,
    HMI_EV_TICK = 4,
    HMI_EV_PAGE_REQUEST = 6
};

enum
{
    HMI_KEY_UP = 1,
    HMI_KEY_DOWN = 2,
    HMI_KEY_LEFT = 4,
    HMI_KEY_RIGHT = 8,
    HMI_KEY_GROUP = 16,
    HMI_KEY_ESC = 256,
    HMI_KEY_OK = 512
};

/* Navigation results of an event. */
enum
{
    HMI_NAV_STAY = 0,
    HMI_NAV_OPEN = 1,
    HMI_NAV_LEAVE = 2
};

typedef struct HmiEvent
{
    uint32_t type;
    uint32_t length; /* 8 without payload, 12 with */
    uint32_t payload;
} HmiEvent;

typedef struct HmiPageHandlers
{
    int (*init)(const LcdContext *lcd);
    int (*enter)(const LcdContext *lcd, intptr_t argument);
    int (*draw)(const LcdContext *lcd, intptr_t argument);
    int (*event)(const LcdContext *lcd, const HmiEvent *event, int *navigation);
    int (*result)(const LcdContext *lcd, int status, int navigation);
} HmiPageHandlers;

typedef struct HmiPage
{
    uint32_t id;
    const HmiPageHandlers *handlers;
    struct HmiPage *previous;
} HmiPage;

typedef struct HmiPageRegistry
{
    HmiPage **pages;
    uint32_t count;
    HmiPage *current;
    const LcdContext *lcd;
} HmiPageRegistry;

#define HMI_PAGE_HOME 1000u
#define HMI_PAGE_PROGRESS 1001u
#define HMI_PAGE_MAIN_MENU 2000u
#define HMI_PAGE_RUN_MODE 3000u
#define HMI_PAGE_CUSTOM 3001u
#define HMI_PAGE_LCD_MENU 3002u
#define HMI_PAGE_CLOCK 3003u
#define HMI_PAGE_RS485_LIST 3004u
#define HMI_PAGE_NETWORK 3005u
#define HMI_PAGE_PLC_INFO 3006u
#define HMI_PAGE_ALARMS 3007u
#define HMI_PAGE_CONTRAST 3100u
#define HMI_PAGE_BACKLIGHT 3101u
#define HMI_PAGE_LED_TEST 3105u
#define HMI_PAGE_RS485 3110u

/* The 70-byte node 3 as kept in RAM. */
typedef struct HmiSettings
{
    uint8_t bytes[70];
} HmiSettings;
extern HmiSettings g_hmiSettings;
uint16_t HmiSettingStartCustom(void);
uint16_t HmiSettingContrast(void);
uint16_t HmiSettingBacklight(void);
void HmiSettingSet(int offset, uint16_t value);
/* Writes the RAM copy to node 3. */
void HmiSettingsStore(void);

/* The registry while the HMI runs; NULL before the home page was entered. */
extern HmiPageRegistry *volatile g_hmiRegistry;

int HmiShowPage(uint32_t pageId, intptr_t argument);
/* The common result operation: navigation 2 goes back one page. */
int HmiResultBack(const LcdContext *lcd, int status, int navigation);
/* Result of pages that leave to the home page. */
int HmiResultHome(const LcdContext *lcd, int status, int navigation);
/* Sends one event to the current page, then its result, then flushes. */
void HmiSendEvent(uint32_t type, uint32_t length, uint32_t payload);

/* Task steps, apart so that tests drive them. */
void HmiStart(const LcdContext *lcd);
/* Handles the taken flags, all of them, in rank order. */
void HmiHandleFlags(uint32_t flags);
/* One idle wait that timed out. */
void HmiIdleTimeout(void);
/* The idle counter (-1 off) and the page the idle time-out shows. */
extern int16_t g_hmiIdleCounter;
extern uint32_t g_hmiIdleTarget;

/* Page handler tables. */
extern const HmiPageHandlers g_homePage, g_progressPage, g_mainMenuPage, g_runModePage, g_lcdMenuPage,
    g_contrastPage, g_backlightPage, g_ledTestPage;
extern const HmiPageHandlers g_customPage;
extern const HmiPageHandlers g_clockPage, g_rs485ListPage, g_rs485Page, g_networkPage, g_plcInfoPage,
    g_alarmPage;

/* Clears the whole screen (the context's clear operation). */
void HmiClearScreen(const LcdContext *lcd);
/* Writes a navigation result when the caller asked for one. */
void HmiSetNavigation(int *navigation, int value);

/* Shared drawing of the menu pages. */
void HmiDrawTextRow(const LcdContext *lcd, int32_t y, const char *text);
void HmiDrawSettingsFrame(const LcdContext *lcd, const char *title);
void HmiDrawOption(const LcdContext *lcd, int32_t y, const char *text, int selected);
void HmiDrawMenu(const LcdContext *lcd, MenuList *menu);
/* Up/Down/Esc/OK of a menu list page. */
int HmiMenuEvent(const LcdContext *lcd, MenuList *menu, const HmiEvent *event, int *navigation);
extern const LcdImage g_arrowUp, g_arrowDown;

/* Custom pages: reset between tests. */
void CustomPageReset(void);
/* Enters page 3001's state on a display image of the caller's instead of the
   loaded part 'd' (tests and fuzzing of the image reader); returns as enter. */
int CustomPageEnterImage(const LcdContext *lcd, const uint8_t *image, uint32_t length);

#endif
