/*
 * Runs the display's pages: other threads raise flags with HmiSetEvent, and HmiTask takes them and
 * turns them into page changes or events for the current page. The registry holds the page table
 * and the current page, while each page's previous pointer gives the way back. An event handler
 * reports whether to leave through a navigation value, on which HmiResultBack and HmiResultHome
 * act. HmiStart has to publish the registry before a page can be shown. While no flags arrive,
 * HmiIdleTimeout sends ticks and counts down to the idle page.
 */
#include "hmi.h"

#include "confnode.h"
#include "hmipage.h"
#include "host.h"
#include "osal.h"
#include "userprog.h"

#include <stddef.h>
#include <string.h>

static volatile uint32_t s_events;
static osSemaphoreId_t volatile s_wake; /* "dsEt" */

HmiSettings g_hmiSettings;
HmiPageRegistry *volatile g_hmiRegistry;
int16_t g_hmiIdleCounter = -1;
uint32_t g_hmiIdleTarget = HMI_PAGE_HOME;

static HmiPage s_pages[] = {
    { HMI_PAGE_HOME, &g_homePage, NULL },         { HMI_PAGE_PROGRESS, &g_progressPage, NULL },
    { HMI_PAGE_MAIN_MENU, &g_mainMenuPage, NULL }, { HMI_PAGE_RUN_MODE, &g_runModePage, NULL },
    { HMI_PAGE_CUSTOM, &g_customPage, NULL },     { HMI_PAGE_NETWORK, &g_networkPage, NULL },
    { HMI_PAGE_PLC_INFO, &g_plcInfoPage, NULL },  { HMI_PAGE_CLOCK, &g_clockPage, NULL },
    { HMI_PAGE_RS485_LIST, &g_rs485ListPage, NULL }, { HMI_PAGE_RS485, &g_rs485Page, NULL },
    { HMI_PAGE_LCD_MENU, &g_lcdMenuPage, NULL },  { HMI_PAGE_CONTRAST, &g_contrastPage, NULL },
    { HMI_PAGE_BACKLIGHT, &g_backlightPage, NULL }, { HMI_PAGE_ALARMS, &g_alarmPage, NULL },
    { HMI_PAGE_LED_TEST, &g_ledTestPage, NULL },
};
#define PAGE_COUNT (sizeof(s_pages) / sizeof(s_pages[0]))
static HmiPage *s_pageTable[PAGE_COUNT];
static HmiPageRegistry s_registry;

/* The flag is set before the semaphore is released, so the woken task finds it. Flags raised
   before HmiTask starts are cleared by it. */
void HmiSetEvent(uint32_t flags)
{
    __atomic_fetch_or(&s_events, flags, __ATOMIC_SEQ_CST);
    osSemaphoreId_t sem = s_wake;
    if (sem != NULL)
        osSemaphoreRelease(sem);
}

/* Reading and clearing are one atomic step, so a flag raised at the same moment isn't lost. */
uint32_t HmiTakeEvents(void)
{
    return __atomic_exchange_n(&s_events, 0, __ATOMIC_SEQ_CST);
}

uint16_t HmiSettingStartCustom(void)
{
    return (uint16_t)(g_hmiSettings.bytes[0] | g_hmiSettings.bytes[1] << 8);
}

uint16_t HmiSettingContrast(void)
{
    return (uint16_t)(g_hmiSettings.bytes[2] | g_hmiSettings.bytes[3] << 8);
}

uint16_t HmiSettingBacklight(void)
{
    return (uint16_t)(g_hmiSettings.bytes[4] | g_hmiSettings.bytes[5] << 8);
}

/* Stores the low byte first, as the getters expect: 300 (0x012C) becomes 0x2C, then 0x01. */
void HmiSettingSet(int offset, uint16_t value)
{
    g_hmiSettings.bytes[offset] = (uint8_t)value;
    g_hmiSettings.bytes[offset + 1] = (uint8_t)(value >> 8);
}

void HmiSettingsStore(void)
{
    ConfWriteNode(CONF_NODE_HMI, g_hmiSettings.bytes, sizeof(g_hmiSettings.bytes));
}

static HmiPage *findPage(uint32_t id)
{
    HmiPageRegistry *r = g_hmiRegistry;
    if (r == NULL)
        return NULL;
    for (uint32_t i = 0; i < r->count; ++i)
        if (r->pages[i]->id == id)
            return r->pages[i];
    return NULL;
}

/* Returns -2 without a registry or for an unknown page, 1 for a page without an enter handler,
   else that handler's result. The page is already current when its enter handler runs. */
int HmiShowPage(uint32_t pageId, intptr_t argument)
{
    HmiPageRegistry *r = g_hmiRegistry;
    HmiPage *page = findPage(pageId);
    if (r == NULL || page == NULL)
        return -2;
    page->previous = r->current;
    r->current = page;
    if (page->handlers->enter == NULL)
        return 1;
    return page->handlers->enter(r->lcd, argument);
}

/* Goes back one page and returns 1 if the page asked to leave and status isn't negative. After
   home, main menu and clock, leaving the clock clears its link and enters the main menu, whose own
   link still leads home. */
int HmiResultBack(const LcdContext *lcd, int status, int navigation)
{
    (void)lcd;
    HmiPageRegistry *r = g_hmiRegistry;
    if (r == NULL || status < 0 || navigation != HMI_NAV_LEAVE || r->current == NULL)
        return 0;
    HmiPage *previous = r->current->previous;
    if (previous == NULL)
        return 0;
    r->current->previous = NULL;
    r->current = previous;
    if (previous->handlers->enter)
        previous->handlers->enter(r->lcd, 0);
    return 1;
}

int HmiResultHome(const LcdContext *lcd, int status, int navigation)
{
    (void)lcd;
    (void)status;
    if (navigation == HMI_NAV_LEAVE)
        HmiShowPage(HMI_PAGE_HOME, 0);
    return 0;
}

void HmiSendEvent(uint32_t type, uint32_t length, uint32_t payload)
{
    HmiPageRegistry *r = g_hmiRegistry;
    if (r == NULL || r->current == NULL)
        return;
    /* Kept in a local, so the result handler is that of the page that got the event, even if its
       event handler has shown another page. */
    HmiPage *page = r->current;
    HmiEvent event = { type, length, payload };
    int navigation = HMI_NAV_STAY;
    int status = page->handlers->event ? page->handlers->event(r->lcd, &event, &navigation) : -2;
    if (page->handlers->result)
        page->handlers->result(r->lcd, status, navigation);
    if (r->lcd->flush)
        r->lcd->flush();
}

void HmiStart(const LcdContext *lcd)
{
    /* Without a registry HmiShowPage and HmiSendEvent do nothing, so no page is used while the
       table is being filled and the init handlers run. */
    g_hmiRegistry = NULL;
    for (uint32_t i = 0; i < PAGE_COUNT; ++i)
        s_pageTable[i] = &s_pages[i];
    s_registry.pages = s_pageTable;
    s_registry.count = PAGE_COUNT;
    s_registry.current = NULL;
    s_registry.lcd = lcd;
    for (uint32_t i = 0; i < PAGE_COUNT; ++i) {
        if (s_pages[i].handlers->init)
            s_pages[i].handlers->init(lcd);
        s_pages[i].previous = NULL;
    }
    for (uint32_t i = 0; i < PAGE_COUNT; ++i) {
        if (s_pages[i].id == HMI_PAGE_HOME) {
            s_registry.current = &s_pages[i];
            g_hmiRegistry = &s_registry;
            if (s_pages[i].handlers->enter)
                s_pages[i].handlers->enter(lcd, 0);
            if (lcd->flush)
                lcd->flush();
            break;
        }
    }
    memset(&g_hmiSettings, 0, sizeof(g_hmiSettings));
    HmiSettingSet(4, 19);
    g_hmiSettings.bytes[7] = 100;
    uint8_t node[70];
    if (ConfReadNode(CONF_NODE_HMI, node, sizeof(node)) == CONF_OK)
        memcpy(g_hmiSettings.bytes, node, sizeof(node));
    uint16_t contrast = HmiSettingContrast();
    /* Without a stored node the contrast is still 0 from the memset, so this check also supplies
       the default of 19. */
    if (contrast < 10 || contrast > 25)
        HmiSettingSet(2, 19);
    g_hmiIdleTarget = HmiSettingStartCustom() != 0 ? HMI_PAGE_CUSTOM : HMI_PAGE_HOME;
    g_hmiIdleCounter = -1;
}

/* The order decides which page stays: with TRANSFER and HOME together, progress is entered first
   and home last, and a key taken along with TRANSFER goes to the progress page. Branches that call
   HmiShowPage flush the display themselves; HmiSendEvent does it on its own. */
void HmiHandleFlags(uint32_t flags)
{
    /* Everything taken is handled, in rank order: a flag raised together with
       another is not lost. */
    if (flags & HMI_EVENT_TRANSFER) {
        HmiShowPage(HMI_PAGE_PROGRESS, 0);
        if (g_hmiRegistry && g_hmiRegistry->lcd->flush)
            g_hmiRegistry->lcd->flush();
        g_hmiIdleCounter = -1;
    }
    if (flags & HMI_EVENT_KEY) {
        uint32_t code = KeysTaken();
        HmiSendEvent(HMI_EV_KEY, 12, code & 0xFFFFu);
        g_hmiIdleCounter = 300;
    }
    if (flags & HMI_EVENT_RUNSTATE) {
        HmiSendEvent(HMI_EV_RUNSTATE, 8, 0);
        g_hmiIdleCounter = 300;
    }
    if (flags & HMI_EVENT_REDRAW) {
        HmiSendEvent(HMI_EV_KEY, 12, 0);
        g_hmiIdleCounter = 300;
    }
    if (flags & HMI_EVENT_PAGE_REQUEST) {
        HmiSendEvent(HMI_EV_PAGE_REQUEST, 12, 0);
        g_hmiIdleCounter = 300;
    }
    if (flags & HMI_EVENT_ONLINE) {
        HmiShowPage(HMI_PAGE_LED_TEST, 0);
        if (g_hmiRegistry && g_hmiRegistry->lcd->flush)
            g_hmiRegistry->lcd->flush();
        g_hmiIdleCounter = -1;
    }
    if (flags & HMI_EVENT_HOME) {
        HmiShowPage(HMI_PAGE_HOME, 0);
        if (g_hmiRegistry && g_hmiRegistry->lcd->flush)
            g_hmiRegistry->lcd->flush();
    }
}

void HmiIdleTimeout(void)
{
    /* From 300 it takes 300 timeouts to reach 0, and the next one shows the idle page. -1 means no
       countdown is running. */
    if (g_hmiIdleCounter == 0) {
        HmiShowPage(g_hmiIdleTarget, 0);
        g_hmiIdleCounter = -1;
    } else if (g_hmiIdleCounter > 0) {
        --g_hmiIdleCounter;
    }
    HmiSendEvent(HMI_EV_TICK, 8, 0);
}

void HmiTask(void *argument)
{
    (void)argument;
    s_wake = osSemaphoreNew("dsEt", 0);
    HmiTakeEvents();
    HmiStart(&g_lcd);
    if (g_hmiIdleTarget == HMI_PAGE_CUSTOM) {
        /* Gives ProgramPart up to 15 tries before the custom page is given up for now. Flags
           raised meanwhile stay pending for the main loop. */
        for (int i = 0; i < 15 && !HostStopRequested(); ++i) {
            if (ProgramPart('d', NULL) != NULL) {
                HmiShowPage(HMI_PAGE_CUSTOM, 0);
                if (g_lcd.flush)
                    g_lcd.flush();
                break;
            }
            HmiSendEvent(HMI_EV_TICK, 8, 0);
            osDelay(200);
        }
    }
    while (!HostStopRequested()) {
        uint32_t flags = HmiTakeEvents();
        if (flags == 0) {
            /* A release whose flag was already taken just causes another pass; only a wait that
               runs out counts as idle time. */
            if (osSemaphoreAcquire(s_wake, 100) != 0)
                HmiIdleTimeout();
            continue;
        }
        HmiHandleFlags(flags);
    }
}
