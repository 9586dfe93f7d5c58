/* The built-in LCD pages: home, progress, the two menus, running mode,
   contrast, backlight and the display and LED test. */
#include "confnode.h"
#include "hmipage.h"
#include "host.h"
#include "online.h"
#include "plccycle.h"
#include "rtclock.h"

#include <stdio.h>
#include <string.h>

static const uint8_t s_arrowUpBits[5] = { 0x04, 0x06, 0x07, 0x06, 0x04 };
static const uint8_t s_arrowDownBits[5] = { 0x01, 0x03, 0x07, 0x03, 0x01 };
/* contrastDraw puts these two above and below its value box, in rectangles of the same 5 by 3. */
const LcdImage g_arrowUp = { 5, 3, s_arrowUpBits };
const LcdImage g_arrowDown = { 5, 3, s_arrowDownBits };

/* ---- shared drawing ---- */

void HmiClearScreen(const LcdContext *lcd)
{
    /* The clear function is optional in a context; without one the old picture stays. */
    if (lcd->clear)
        lcd->clear();
}

void HmiSetNavigation(int *navigation, int value)
{
    /* Callers that do not want the navigation result may pass NULL. */
    if (navigation)
        *navigation = value;
}

/* The band is blanked before the text, so a short text leaves nothing of a longer one behind. With
   a height of 16, the home page rows at y 0, 16, 32 and 48 adjoin without overlap. */
void HmiDrawTextRow(const LcdContext *lcd, int32_t y, const char *text)
{
    LcdRect band = { 1, y, 128, 16 };
    LcdFillRect(lcd, band.x, band.y, band.w, band.h, 0);
    LcdDrawFontText(lcd, &Font8x16, text, band, 0, 0, 128);
}

void HmiDrawSettingsFrame(const LcdContext *lcd, const char *title)
{
    LcdDrawRect(lcd, 0, 0, lcd->width, lcd->height, 1, 0);
    /* One pixel in from the top and sides, so filling the title band does not wipe out the frame
       just drawn. */
    LcdRect band = { 1, 1, lcd->width - 2, 12 };
    LcdFillRect(lcd, band.x, band.y, band.w, band.h, 0);
    LcdDrawFontText(lcd, &Font6x12, title, band, 0, 0, band.w);
}

/* The selection goes into both the fill and the text call; change them together. A height of 12
   lets the option rows at y 16 and 28 adjoin. */
void HmiDrawOption(const LcdContext *lcd, int32_t y, const char *text, int selected)
{
    LcdRect band = { 1, y, 126, 12 };
    LcdFillRect(lcd, band.x, band.y, band.w, band.h, selected ? 1 : 0);
    LcdDrawFontText(lcd, &Font6x12, text, band, 0, selected, band.w);
}

void HmiDrawMenu(const LcdContext *lcd, MenuList *menu)
{
    LcdDrawRect(lcd, menu->outer.x, menu->outer.y, menu->outer.w, menu->outer.h, 1, 0);
    MenuListDraw(lcd, &menu->list);
    /* The bar follows the list: its position is copied from the first visible row on each draw and
       held between 0 and maximum. */
    uint32_t position = menu->list.firstVisibleIndex > 0 ? (uint32_t)menu->list.firstVisibleIndex : 0u;
    menu->bar.position = position > menu->bar.maximum ? menu->bar.maximum : position;
    ScrollBarDraw(lcd, &menu->bar);
}

/* Key handling shared by the list menus. UP and DOWN move the selection and redraw at once. OK and
   ESC are only reported as OPEN and LEAVE; the result function of the page turns them into a page
   change. Events other than keys leave *navigation as it was. */
int HmiMenuEvent(const LcdContext *lcd, MenuList *menu, const HmiEvent *event, int *navigation)
{
    if (event->type != HMI_EV_KEY)
        return 1;
    MenuListPart *l = &menu->list;
    int nav = HMI_NAV_STAY;
    switch (event->payload) {
    case HMI_KEY_ESC:
        nav = HMI_NAV_LEAVE;
        break;
    case HMI_KEY_OK:
        nav = HMI_NAV_OPEN;
        break;
    case HMI_KEY_UP:
        /* The selection wraps: with 8 items, UP from 0 selects 7 and DOWN from 7 selects 0. An
           index of -1 goes to the last item on UP and to the first on DOWN. */
        MenuListSelect(l, l->selectedIndex <= 0 ? l->count - 1 : l->selectedIndex - 1);
        HmiDrawMenu(lcd, menu);
        break;
    case HMI_KEY_DOWN:
        MenuListSelect(l, l->selectedIndex >= l->count - 1 ? 0 : l->selectedIndex + 1);
        HmiDrawMenu(lcd, menu);
        break;
    default:
        break;
    }
    HmiSetNavigation(navigation, nav);
    return 1;
}

/* ---- home ---- */

static int homeDraw(const LcdContext *lcd, intptr_t argument)
{
    (void)argument;
    char text[48];
    RtcDateTime now;
    GetRTC(&now);
    snprintf(text, sizeof(text), "%04d-%02d-%02d  %d", now.year, now.month, now.day, now.weekday);
    HmiDrawTextRow(lcd, 0, text);
    snprintf(text, sizeof(text), "%02d:%02d:%02d", now.hour, now.minute, now.second);
    HmiDrawTextRow(lcd, 16, text);
    HmiDrawTextRow(lcd, 32, g_runState == 1 ? "Run" : "Stop");
    AlarmInfo alarms;
    AlarmSnapshot(&alarms);
    const char *fault = "No Faults";
    int found = 0;
    /* Looks for the lowest set bit of the lowest group. found ends both loops, so one fault is
       shown even when several are active. */
    for (int group = 0; group < 4 && !found; ++group) {
        for (int bit = 0; bit < 64 && !found; ++bit) {
            if (!((alarms.bits[group] >> bit) & 1u))
                continue;
            /* Each group has its own hundred, counted from 1: group 2, bit 4 is 205, and the 18
               used by runModeStore is group 0, bit 17. */
            uint32_t code = (uint32_t)(group * 100 + bit + 1);
            found = 1;
            fault = AlarmText(code);
            if (fault == NULL) {
                /* fault then points into text, so text must not be reused before the row is drawn. */
                snprintf(text, sizeof(text), "ERR CODE:%u", code);
                fault = text;
            }
        }
    }
    HmiDrawTextRow(lcd, 48, fault);
    return 1;
}

static int homeEnter(const LcdContext *lcd, intptr_t argument)
{
    HmiClearScreen(lcd);
    homeDraw(lcd, argument);
    return 1;
}

/* Ticks since the last timed redraw. Entering the page does not reset it, so the first timed
   redraw of a visit can come before ten ticks. */
static int s_homeTicks;

/* Any pressed key leads to the main menu. A change of the run state redraws at once instead of
   waiting for the tenth tick. */
static int homeEvent(const LcdContext *lcd, const HmiEvent *event, int *navigation)
{
    int nav = HMI_NAV_STAY;
    /* A key release reads as code 0: only a pressed key opens the menu, so one
       press never navigates twice. */
    if (event->type == HMI_EV_KEY && event->length == 12 && event->payload != 0)
        nav = HMI_NAV_LEAVE;
    else if (event->type == HMI_EV_RUNSTATE)
        homeDraw(lcd, 0);
    else if (event->type == HMI_EV_TICK && ++s_homeTicks >= 10) {
        s_homeTicks = 0;
        homeDraw(lcd, 0);
    }
    HmiSetNavigation(navigation, nav);
    return 1;
}

static int homeResult(const LcdContext *lcd, int status, int navigation)
{
    (void)lcd;
    (void)status;
    /* Home uses LEAVE to go on into the main menu, not back to an earlier page. */
    if (navigation == HMI_NAV_LEAVE)
        HmiShowPage(HMI_PAGE_MAIN_MENU, 0);
    return 0;
}

/* The slots hold the init, enter, draw, event and result functions in this order; NULL stands
   where a page has no init. */
const HmiPageHandlers g_homePage = { NULL, homeEnter, homeDraw, homeEvent, homeResult };

/* ---- download and upload progress ---- */

static int progressDraw(const LcdContext *lcd, intptr_t argument)
{
    (void)argument;
    OnlineTransferInfo info;
    OnlineGetTransferInfo(&info);
    /* With 255 there is no transfer to show, so the draw itself hands over to the home page.
       progressEvent makes the same test and reports LEAVE. */
    if (info.fileType == 255) {
        HmiShowPage(HMI_PAGE_HOME, 0);
        return 1;
    }
    static const char *const titles[6] = { "", "user program", "firmware", "parameter", "project", "log" };
    /* Other types leave the title row alone. The empty entry 0 just lets fileType serve as the
       index. */
    if (info.fileType >= 1 && info.fileType <= 5)
        HmiDrawTextRow(lcd, 0, titles[info.fileType]);
    const char *word = info.direction == 1 ? "Uploading" : "Downloading";
    char text[40];
    /* A negative size or 0xFFFFFFFF means the total is not known, so no percentage can be formed. */
    if (info.expected < 0 || info.expected == 0xFFFFFFFFll) {
        snprintf(text, sizeof(text), "%s ...", word);
    } else {
        /* Nothing to transfer counts as done. */
        int percent = info.expected == 0 ? 100 : (int)((double)info.transferred / (double)info.expected * 100.0);
        /* The cast to int cut the fraction: 999 of 1000 shows as 99%. */
        snprintf(text, sizeof(text), "%s%3d%%", word, percent);
    }
    HmiDrawTextRow(lcd, 32, text);
    /* Both forms of an unknown total print as 4294967295. */
    long long total = info.expected < 0 ? 0xFFFFFFFFll : info.expected;
    snprintf(text, sizeof(text), "%7lld/%7lld", (long long)info.transferred, total);
    HmiDrawTextRow(lcd, 48, text);
    return 1;
}

static int progressEnter(const LcdContext *lcd, intptr_t argument)
{
    HmiClearScreen(lcd);
    progressDraw(lcd, argument);
    return 1;
}

/* The event type does not matter: whatever arrives makes the page look at the transfer again. */
static int progressEvent(const LcdContext *lcd, const HmiEvent *event, int *navigation)
{
    (void)event;
    OnlineTransferInfo info;
    OnlineGetTransferInfo(&info);
    int nav = HMI_NAV_STAY;
    if (info.fileType == 255)
        nav = HMI_NAV_LEAVE;
    else
        progressDraw(lcd, 0);
    /* progressDraw reads the state a second time. If the transfer ends between the two reads,
       navigation is still STAY here, but the draw has already shown the home page. */
    HmiSetNavigation(navigation, nav);
    return 1;
}

const HmiPageHandlers g_progressPage = { NULL, progressEnter, progressDraw, progressEvent, HmiResultHome };

/* ---- main menu and LCD menu ---- */

static MenuItem s_mainItems[8] = {
    { "MODE:AUTO_RUN", NULL, NULL, NULL }, { "Custompages", NULL, NULL, NULL }, { "LCD", NULL, NULL, NULL },
    { "Clock", NULL, NULL, NULL },         { "RS485", NULL, NULL, NULL },       { "NetWork..", NULL, NULL, NULL },
    { "PLC Info", NULL, NULL, NULL },      { "Alarm history", NULL, NULL, NULL },
};
/* Keeps selection and scroll position; mainMenuEnter does not touch them. */
static MenuList s_mainMenu;

static int mainMenuInit(const LcdContext *lcd)
{
    (void)lcd;
    MenuListInit(&s_mainMenu, (LcdRect){ 0, 0, 128, 64 }, s_mainItems, 8);
    return 1;
}

static int mainMenuDraw(const LcdContext *lcd, intptr_t argument)
{
    (void)argument;
    HmiDrawMenu(lcd, &s_mainMenu);
    return 1;
}

static int mainMenuEnter(const LcdContext *lcd, intptr_t argument)
{
    /* The running mode may have changed since the last visit, so the first item gets its text on
       entry. A plain draw keeps the text as it is. */
    s_mainItems[0].text = g_runSwitch == 1 ? "MODE:AUTO_RUN" : "MODE:FORCE_STOP";
    return mainMenuDraw(lcd, argument);
}

static int mainMenuEvent(const LcdContext *lcd, const HmiEvent *event, int *navigation)
{
    return HmiMenuEvent(lcd, &s_mainMenu, event, navigation);
}

static int mainMenuResult(const LcdContext *lcd, int status, int navigation)
{
    /* The index is added to HMI_PAGE_RUN_MODE, so s_mainItems and the page numbers must keep the
       same order: LCD, at index 2, opens HMI_PAGE_RUN_MODE + 2. Moving or inserting an item needs
       the same change in the page numbers. The test for a negative index has to come before the
       cast, which would turn -1 into a huge number. */
    if (navigation == HMI_NAV_OPEN && s_mainMenu.list.selectedIndex >= 0)
        return HmiShowPage(HMI_PAGE_RUN_MODE + (uint32_t)s_mainMenu.list.selectedIndex, 0);
    return HmiResultBack(lcd, status, navigation);
}

const HmiPageHandlers g_mainMenuPage = { mainMenuInit, mainMenuEnter, mainMenuDraw, mainMenuEvent, mainMenuResult };

static MenuItem s_lcdItems[2] = { { "Contrast", NULL, NULL, NULL }, { "Backlight", NULL, NULL, NULL } };
static MenuList s_lcdMenu;

static int lcdMenuInit(const LcdContext *lcd)
{
    (void)lcd;
    MenuListInit(&s_lcdMenu, (LcdRect){ 0, 0, 128, 64 }, s_lcdItems, 2);
    return 1;
}

static int lcdMenuDraw(const LcdContext *lcd, intptr_t argument)
{
    (void)argument;
    HmiDrawMenu(lcd, &s_lcdMenu);
    return 1;
}

static int lcdMenuEvent(const LcdContext *lcd, const HmiEvent *event, int *navigation)
{
    return HmiMenuEvent(lcd, &s_lcdMenu, event, navigation);
}

static int lcdMenuResult(const LcdContext *lcd, int status, int navigation)
{
    /* The two items are mapped by hand, so the page numbers need no special order here. A third
       item would open the backlight page until this choice is extended. */
    if (navigation == HMI_NAV_OPEN && s_lcdMenu.list.selectedIndex >= 0)
        return HmiShowPage(s_lcdMenu.list.selectedIndex == 0 ? HMI_PAGE_CONTRAST : HMI_PAGE_BACKLIGHT, 0);
    return HmiResultBack(lcd, status, navigation);
}

/* The item texts are fixed, so entering needs no more than a draw and lcdMenuDraw fills both
   slots. */
const HmiPageHandlers g_lcdMenuPage = { lcdMenuInit, lcdMenuDraw, lcdMenuDraw, lcdMenuEvent, lcdMenuResult };

/* ---- two-option settings pages (running mode, backlight) ---- */

typedef struct OptionPage
{
    const char *title;
    const char *rows[2];         /* at y 16 and y 28 */
    uint8_t selected;            /* 0 the first row, 1 the second */
    /* load and store translate between a setting and its row number, so the shared functions below
       need not know what is being set. */
    uint8_t (*load)(void);       /* the stored setting as a row */
    void (*store)(uint8_t row);  /* OK: store the chosen row */
} OptionPage;

/* Both rows are redrawn because moving the selection changes the look of each. */
static void optionRows(const LcdContext *lcd, const OptionPage *page)
{
    HmiDrawOption(lcd, 16, page->rows[0], page->selected == 0);
    HmiDrawOption(lcd, 28, page->rows[1], page->selected == 1);
}

/* Draws the choice held in selected without loading the setting, so a redraw does not lose a move
   that is not yet confirmed. */
static int optionDraw(const LcdContext *lcd, const OptionPage *page)
{
    HmiDrawSettingsFrame(lcd, page->title);
    optionRows(lcd, page);
    return 1;
}

static int optionEnter(const LcdContext *lcd, OptionPage *page)
{
    HmiClearScreen(lcd);
    /* Loading before the draw highlights the stored setting and forgets a choice that was
       abandoned with ESC. */
    page->selected = page->load();
    return optionDraw(lcd, page);
}

/* UP and DOWN change only page->selected. The setting is written on OK alone; ESC leaves without
   storing. */
static int optionEvent(const LcdContext *lcd, OptionPage *page, const HmiEvent *event, int *navigation)
{
    int nav = HMI_NAV_STAY;
    if (event->type == HMI_EV_KEY) {
        switch (event->payload) {
        case HMI_KEY_UP:
        case HMI_KEY_DOWN:
            /* With two rows, both keys mean the other row. */
            page->selected = page->selected ? 0 : 1;
            optionRows(lcd, page);
            break;
        case HMI_KEY_OK:
            page->store(page->selected);
            nav = HMI_NAV_LEAVE;
            break;
        case HMI_KEY_ESC:
            nav = HMI_NAV_LEAVE;
            break;
        default:
            break;
        }
    }
    HmiSetNavigation(navigation, nav);
    return 1;
}

/* Running mode: the first row is auto run. */
static uint8_t runModeLoad(void)
{
    /* Any value but 1 selects FORCE_STOP. */
    return g_runSwitch == 1 ? 0 : 1;
}

/* Saves the choice and updates g_runSwitch in every case, then acts only if the run state differs
   from the choice. Starting clears alarm 18 and sets g_runRequest; stopping a running program
   clears the request and sets the alarm. Choosing FORCE_STOP while already stopped therefore saves
   the mode but raises no alarm. g_runState is read here, not changed. */
static void runModeStore(uint8_t row)
{
    uint8_t autoRun = row == 0 ? 1 : 0;
    ConfWriteNode(CONF_NODE_START_MODE, &autoRun, 1);
    g_runSwitch = autoRun;
    if (autoRun && g_runState != 1) {
        ClearAlarm(18);
        g_runRequest = 1;
    } else if (!autoRun && g_runState == 1) {
        g_runRequest = 0;
        SetAlarm(18);
    }
}

static OptionPage s_runMode = { "RUNNING MODE SET", { "AUTO_RUN", "FORCE_STOP" }, 0, runModeLoad, runModeStore };

/* The handler slots pass no page pointer, so these wrappers bind s_runMode to the shared option
   functions. */
static int runModeDraw(const LcdContext *lcd, intptr_t argument)
{
    (void)argument;
    return optionDraw(lcd, &s_runMode);
}

static int runModeEnter(const LcdContext *lcd, intptr_t argument)
{
    (void)argument;
    return optionEnter(lcd, &s_runMode);
}

static int runModeEvent(const LcdContext *lcd, const HmiEvent *event, int *navigation)
{
    return optionEvent(lcd, &s_runMode, event, navigation);
}

const HmiPageHandlers g_runModePage = { NULL, runModeEnter, runModeDraw, runModeEvent, HmiResultBack };

/* Backlight: the first row is always on, the second turns off after 30 s. */
static uint8_t backlightLoad(void)
{
    /* 0xFFFF stands for always on and any other value shows as Auto Turn Off. A stored 60 would
       thus select the second row, and confirming it with OK would make it 30. */
    return HmiSettingBacklight() == 0xFFFF ? 0 : 1;
}

static void backlightStore(uint8_t row)
{
    /* HmiSettingsStore takes no value, so the setting has to be changed before the call. */
    HmiSettingSet(4, row == 1 ? 30 : 0xFFFF);
    HmiSettingsStore();
}

static OptionPage s_backlight = { "BACKLIGHT SET", { "Always On", "Auto Turn Off" }, 0, backlightLoad, backlightStore };

/* The same binding as for the running mode, with s_backlight. */
static int backlightDraw(const LcdContext *lcd, intptr_t argument)
{
    (void)argument;
    return optionDraw(lcd, &s_backlight);
}

static int backlightEnter(const LcdContext *lcd, intptr_t argument)
{
    (void)argument;
    return optionEnter(lcd, &s_backlight);
}

static int backlightEvent(const LcdContext *lcd, const HmiEvent *event, int *navigation)
{
    return optionEvent(lcd, &s_backlight, event, navigation);
}

const HmiPageHandlers g_backlightPage = { NULL, backlightEnter, backlightDraw, backlightEvent, HmiResultBack };

/* ---- contrast ---- */

typedef struct ValueBox
{
    LcdRect rect;
    /* Both limits are allowed values. contrastEvent enforces them; valueBoxDraw prints whatever
       value holds. */
    int32_t minimum, maximum;
    const LcdFont *font;
    int32_t alignment; /* 0 right, 1 centre, other left */
    int32_t value;
} ValueBox;

static ValueBox s_contrastBox;

static void valueBoxDraw(const LcdContext *lcd, const ValueBox *box)
{
    LcdFillRect(lcd, box->rect.x, box->rect.y, box->rect.w, box->rect.h, 1);
    /* Room for the longest int32_t, -2147483648, with its NUL. */
    char text[12];
    IntToText(box->value, text);
    /* Counts each character at the narrow width, which suits the digits and minus sign of a
       number. */
    int32_t width = (int32_t)strlen(text) * box->font->narrowWidth;
    /* dx is the free space on the left: half of the spare width when centred, all of it when
       right-aligned. In a box of 16, one character 8 wide is centred at 4, and two leave nothing
       spare. */
    int32_t dx = box->alignment == 1 ? (box->rect.w - width) / 2 : box->alignment == 0 ? box->rect.w - width : 0;
    int32_t pen = dx;
    for (const char *p = text; *p != 0;) {
        int32_t advance = 0;
        /* The loop has no step of its own: it goes on from the position LcdDrawChar returns and
           moves the pen by the reported advance. */
        p = LcdDrawChar(lcd, box->font, p, box->rect, (LcdOffset){ pen, 0 }, 1, &advance);
        pen += advance;
    }
}

static int contrastInit(const LcdContext *lcd)
{
    (void)lcd;
    s_contrastBox = (ValueBox){ { 54, 30, 16, 16 }, 10, 25, &Font8x16, 1, 19 };
    return 1;
}

static int contrastDraw(const LcdContext *lcd, intptr_t argument)
{
    (void)argument;
    HmiDrawSettingsFrame(lcd, "CONTRAST SET");
    LcdDrawGlyph(lcd, (LcdRect){ 60, 20, 5, 3 }, (LcdOffset){ 0, 0 }, &g_arrowUp, 0);
    LcdDrawGlyph(lcd, (LcdRect){ 60, 55, 5, 3 }, (LcdOffset){ 0, 0 }, &g_arrowDown, 0);
    valueBoxDraw(lcd, &s_contrastBox);
    return 1;
}

static int contrastEnter(const LcdContext *lcd, intptr_t argument)
{
    HmiClearScreen(lcd);
    uint16_t stored = HmiSettingContrast();
    /* A stored value out of range is ignored and the box keeps what it has: 19 from contrastInit,
       or the last edited value. The limits repeat those given in contrastInit and must change with
       them. */
    if (stored >= 10 && stored <= 25)
        s_contrastBox.value = stored;
    return contrastDraw(lcd, argument);
}

static int contrastEvent(const LcdContext *lcd, const HmiEvent *event, int *navigation)
{
    int nav = HMI_NAV_STAY;
    if (event->type == HMI_EV_KEY) {
        int32_t v = s_contrastBox.value;
        switch (event->payload) {
        case HMI_KEY_UP:
        case HMI_KEY_DOWN:
            v += event->payload == HMI_KEY_UP ? 1 : -1;
            /* A step past a limit is dropped: UP at 25 makes v 26 and the value stays 25. The keys
               change just the box; the setting follows on OK. */
            if (v >= s_contrastBox.minimum && v <= s_contrastBox.maximum)
                s_contrastBox.value = v;
            valueBoxDraw(lcd, &s_contrastBox);
            break;
        case HMI_KEY_OK:
            HmiSettingSet(2, (uint16_t)s_contrastBox.value);
            HmiSettingsStore();
            nav = HMI_NAV_LEAVE;
            break;
        case HMI_KEY_ESC:
            nav = HMI_NAV_LEAVE;
            break;
        default:
            break;
        }
    }
    HmiSetNavigation(navigation, nav);
    return 1;
}

const HmiPageHandlers g_contrastPage = { contrastInit, contrastEnter, contrastDraw, contrastEvent, HmiResultBack };

/* ---- display and LED test ---- */

static uint8_t s_testTicks, s_testLedStep, s_testPattern;

/* The draw argument, ignored by the other pages here, selects the picture. Values other than 1 and
   2, with 0 among them, take the last branch. */
static int ledTestDraw(const LcdContext *lcd, intptr_t pattern)
{
    if (pattern == 1)
        LcdDrawRect(lcd, 0, 0, lcd->width, lcd->height, 1, 0);
    else if (pattern == 2)
        LcdDrawRect(lcd, 0, 0, lcd->width, lcd->height, 1, 1);
    else
        LcdDrawRect(lcd, 0, 0, lcd->width, lcd->height, 0, 0);
    return 1;
}

static int ledTestEnter(const LcdContext *lcd, intptr_t argument)
{
    (void)argument;
    HmiClearScreen(lcd);
    /* The same picture as pattern 2. The counters are not reset on entry, so the LED steps and
       pictures go on from where the last visit stopped. */
    LcdDrawRect(lcd, 0, 0, lcd->width, lcd->height, 1, 1);
    return 1;
}

/* Ticks drive two sequences side by side: an LED step on every second counted tick and a new
   picture on every fifteenth. Keys other than ESC have no effect. */
static int ledTestEvent(const LcdContext *lcd, const HmiEvent *event, int *navigation)
{
    int nav = HMI_NAV_STAY;
    if (event->type == HMI_EV_KEY && event->payload == HMI_KEY_ESC) {
        nav = HMI_NAV_LEAVE;
    } else if (event->type == HMI_EV_TICK) {
        ++s_testTicks;
        /* The counter runs from 1 to 60 and the next tick only resets it, so a round takes 61
           ticks. The LED step and the pattern carry over into the next round. */
        if (s_testTicks > 60) {
            s_testTicks = 0;
        } else {
            if (s_testTicks % 2 == 0) {
                ++s_testLedStep;
                /* The test switches bits 0 and 1; the mask keeps the other LED bits as they are. */
                uint8_t leds = g_ledState & ~3u;
                /* From step 0, ticks 2, 4, 6 and 8 give bit 0 on, bit 1 on, both off and no
                   change. The fourth step lands in default, which sets the count back to 0 so that
                   the next one is step 1 again. The test alarm is set on steps 1 and 3, and alarms
                   are cleared on the other two. */
                switch (s_testLedStep) {
                case 1:
                    g_ledState = leds | 1u;
                    SetAlarm(ALARM_TEST_LED);
                    break;
                case 2:
                    g_ledState = leds | 2u;
                    ClearAllAlarms();
                    break;
                case 3:
                    g_ledState = leds;
                    SetAlarm(ALARM_TEST_LED);
                    break;
                default:
                    s_testLedStep = 0;
                    ClearAllAlarms();
                    break;
                }
            }
            if (s_testTicks % 15 == 0) {
                ++s_testPattern;
                /* Counts 1, 2 and 3 draw patterns 0, 1 and 2. Starting from 0, that is at ticks
                   15, 30 and 45; the reset below makes tick 60 draw pattern 0 again. */
                ledTestDraw(lcd, s_testPattern == 1 ? 0 : s_testPattern == 2 ? 1 : 2);
                if (s_testPattern >= 3)
                    s_testPattern = 0;
            }
        }
        /* Runs on every tick, after the step, so it comes when g_ledState has its new value. */
        LedUpdate();
    }
    HmiSetNavigation(navigation, nav);
    return 1;
}

static int ledTestResult(const LcdContext *lcd, int status, int navigation)
{
    /* A negative status changes no page here. Otherwise the result goes to HmiResultHome, where
       the settings pages use HmiResultBack. */
    if (status >= 0)
        return HmiResultHome(lcd, status, navigation);
    return 0;
}

const HmiPageHandlers g_ledTestPage = { NULL, ledTestEnter, ledTestDraw, ledTestEvent, ledTestResult };
