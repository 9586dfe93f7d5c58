/* The HMI's settings and information pages: clock, RS485 ports, network,
   PLC information and alarm history. */
#include "confnode.h"
#include "hmipage.h"
#include "plccycle.h"
#include "rtclock.h"
#include "userprog.h"

#include <stdio.h>
#include <string.h>
#include <time.h>

/* The box is exactly as wide as the text, so a label does not paint over its neighbours. At 6 dots
   a character, "TIME:" at x 1 covers 1 to 30, and the first hour digit starts at 31. */
static void drawAt(const LcdContext *lcd, const LcdFont *font, int32_t x, int32_t y, const char *text)
{
    int32_t width = (int32_t)strlen(text) * font->narrowWidth;
    LcdDrawFontText(lcd, font, text, (LcdRect){ x, y, width, font->height }, 0, 0, width);
}

/* A field box: dark with inverted text when selected, else light. */
static void drawField(const LcdContext *lcd, LcdRect box, const char *text, int selected)
{
    LcdFillRect(lcd, box.x, box.y, box.w, box.h, selected ? 1 : 0);
    LcdDrawFontText(lcd, &Font6x12, text, box, 0, selected, box.w);
}

/* ---- clock ---- */

static const int16_t s_digitX[12] = { 42, 48, 60, 66, 78, 84, 31, 37, 49, 55, 67, 73 };
/* Both position tables are indexed like s_digits: 0 to 5 are the date digits in the row at y 30, 6
   to 11 the time digits in the row at y 44. */
static const int16_t s_digitY[12] = { 30, 30, 30, 30, 30, 30, 44, 44, 44, 44, 44, 44 };
/* Two decimal digits for each field, tens first. Fields 0 to 5 are year within the century, month,
   day, hour, minute and second, so the hour (field 3) is at indexes 6 and 7. */
static uint8_t s_digits[12];
/* Index into s_digits of the digit being edited. clockEnter does not reset it, so the page opens
   again on the digit last used. */
static int s_clockCursor;

static int fieldValue(int field)
{
    return s_digits[2 * field] * 10 + s_digits[2 * field + 1];
}

/* The value must lie in 0 to 99, because each digit has one cell and one character on the screen;
   47 is kept as 4 and 7. */
static void setField(int field, int value)
{
    s_digits[2 * field] = (uint8_t)(value / 10);
    s_digits[2 * field + 1] = (uint8_t)(value % 10);
}

/* The day's upper limit follows from the year and month now in the digits, so these must be valid
   before the day is stepped. */
static void fieldLimits(int field, int *minimum, int *maximum)
{
    static const int lo[6] = { 0, 1, 1, 0, 0, 0 };
    static const int hi[6] = { 99, 12, 31, 23, 59, 59 };
    *minimum = lo[field];
    *maximum = field == 2 ? DaysOfMonth(2000 + fieldValue(0), fieldValue(1)) : hi[field];
}

static void drawDigits(const LcdContext *lcd)
{
    /* All twelve digits are drawn again: one step can change both digits of a field and also the
       day, and the digit the cursor left must lose its inversion. */
    for (int i = 0; i < 12; ++i) {
        char text[12];
        IntToText(s_digits[i], text);
        drawField(lcd, (LcdRect){ s_digitX[i], s_digitY[i], 6, 12 }, text, i == s_clockCursor);
    }
}

static int clockDraw(const LcdContext *lcd, intptr_t argument)
{
    (void)argument;
    HmiDrawSettingsFrame(lcd, "RTC SET:");
    drawAt(lcd, &Font6x12, 1, 16, "DATE:YYYY-MM-DD");
    drawAt(lcd, &Font6x12, 30, 30, "20");
    drawAt(lcd, &Font6x12, 54, 30, "-");
    drawAt(lcd, &Font6x12, 72, 30, "-");
    drawAt(lcd, &Font6x12, 1, 44, "TIME:");
    drawAt(lcd, &Font6x12, 43, 44, ":");
    drawAt(lcd, &Font6x12, 61, 44, ":");
    drawDigits(lcd);
    return 1;
}

static int clockEnter(const LcdContext *lcd, intptr_t argument)
{
    HmiClearScreen(lcd);
    RtcDateTime now;
    GetRTC(&now);
    /* Each value falls back on its own, so a bad month does not discard a good hour. stepDigit
       relies on a valid month here, as it looks up the days of the month from these digits. */
    int year = now.year < 1976 || now.year > 2098 ? 2000 : now.year;
    int month = now.month < 1 || now.month > 12 ? 1 : now.month;
    int day = now.day < 1 || now.day > 31 ? 1 : now.day;
    int hour = now.hour < 0 || now.hour > 23 ? 0 : now.hour;
    int minute = now.minute < 0 || now.minute > 59 ? 0 : now.minute;
    int second = now.second < 0 || now.second > 59 ? 0 : now.second;
    setField(0, year % 100);
    setField(1, month);
    setField(2, day);
    setField(3, hour);
    setField(4, minute);
    setField(5, second);
    return clockDraw(lcd, argument);
}

/* Adds the digit's weight to the whole field, so that carries work, and a result beyond one limit
   becomes the other limit. Month 05 stepped up on the tens gives 15, which is above 12 and becomes
   01; hour 23 stepped up on the units becomes 00. */
static void stepDigit(int up)
{
    int field = s_clockCursor / 2;
    int weight = s_clockCursor % 2 == 0 ? 10 : 1;
    int minimum, maximum;
    fieldLimits(field, &minimum, &maximum);
    int v = fieldValue(field) + (up ? weight : -weight);
    if (v > maximum)
        v = minimum;
    else if (v < minimum)
        v = maximum;
    setField(field, v);
    /* A new year or month can leave the day too high: with day 31, stepping the month from 03 to
       04 lowers the day to 30. Stepping the month back does not restore 31. */
    if (field <= 1) {
        int days = DaysOfMonth(2000 + fieldValue(0), fieldValue(1));
        if (fieldValue(2) > days)
            setField(2, days);
    }
}

static int clockEvent(const LcdContext *lcd, const HmiEvent *event, int *navigation)
{
    int nav = HMI_NAV_STAY;
    if (event->type == HMI_EV_KEY) {
        switch (event->payload) {
        case HMI_KEY_RIGHT:
            s_clockCursor = (s_clockCursor + 1) % 12;
            break;
        case HMI_KEY_LEFT:
            /* Adding 11 modulo 12 goes back one place without becoming negative: 0 turns into 11. */
            s_clockCursor = (s_clockCursor + 11) % 12;
            break;
        case HMI_KEY_GROUP:
            s_clockCursor = s_clockCursor < 6 ? 6 : 0;
            break;
        case HMI_KEY_UP:
        case HMI_KEY_DOWN:
            stepDigit(event->payload == HMI_KEY_UP);
            break;
        case HMI_KEY_OK:
            /* Only this key sets the clock. Esc needs no undo, because clockEnter loads the digits
               afresh from the clock on the next entry. */
            SetRTC(fieldValue(5), fieldValue(4), fieldValue(3), fieldValue(2), fieldValue(1), 2000 + fieldValue(0));
            nav = HMI_NAV_LEAVE;
            break;
        case HMI_KEY_ESC:
            nav = HMI_NAV_LEAVE;
            break;
        default:
            break;
        }
        if (nav == HMI_NAV_STAY)
            drawDigits(lcd);
    }
    HmiSetNavigation(navigation, nav);
    return 1;
}

const HmiPageHandlers g_clockPage = { NULL, clockEnter, clockDraw, clockEvent, HmiResultBack };

/* ---- RS485 port list ---- */

static MenuItem s_portItems[2] = { { "RS485-1", NULL, NULL, NULL }, { "RS485-2", NULL, NULL, NULL } };
static MenuList s_portMenu;

static int portListInit(const LcdContext *lcd)
{
    (void)lcd;
    /* The list is built here and not in portListEnter, so entering the page again does not set it
       up anew. */
    MenuListInit(&s_portMenu, (LcdRect){ 0, 0, 128, 64 }, s_portItems, 2);
    return 1;
}

static int portListDraw(const LcdContext *lcd, intptr_t argument)
{
    (void)argument;
    HmiDrawMenu(lcd, &s_portMenu);
    return 1;
}

static int portListEnter(const LcdContext *lcd, intptr_t argument)
{
    HmiClearScreen(lcd);
    return portListDraw(lcd, argument);
}

static int portListEvent(const LcdContext *lcd, const HmiEvent *event, int *navigation)
{
    return HmiMenuEvent(lcd, &s_portMenu, event, navigation);
}

static int portListResult(const LcdContext *lcd, int status, int navigation)
{
    /* The index becomes the argument of the RS485 page, where 0 selects the first UART node and 1
       the second. The order of s_portItems must therefore match the choice made in portEnter. */
    if (navigation == HMI_NAV_OPEN && s_portMenu.list.selectedIndex >= 0)
        return HmiShowPage(HMI_PAGE_RS485, s_portMenu.list.selectedIndex);
    return HmiResultBack(lcd, status, navigation);
}

const HmiPageHandlers g_rs485ListPage = { portListInit, portListEnter, portListDraw, portListEvent, portListResult };

/* ---- RS485 settings ---- */

static uint8_t s_port[38];
static int s_portNumber;
/* 0 is the baud rate, 1 the stop bits, 2 the parity and 3 the address. The value outlives the
   page, which is why portEnter has to limit it. */
static int s_portCursor;

static const char *const s_baudTexts[5] = { "9600", "19200", "38400", "57600", "115200" };
static const char *const s_parityTexts[3] = { "NONE", "ODD", "EVEN" };

/* A master has no address field, so its cursor ends at 2; a slave's goes on to 3. Both the cursor
   keys and portEnter use this limit. */
static int portLastField(void)
{
    return s_port[1] == 1 ? 2 : 3;
}

/* Draws from s_port, where byte 0 is the address, 1 the role (1 is master), 2 the data bits, 3 the
   stop bits, 4 the parity index and 5 the baud rate index. Role and data bits are drawn unselected
   because the cursor has no position for them. */
static int portDraw(const LcdContext *lcd, intptr_t argument)
{
    (void)argument;
    char text[16];
    drawField(lcd, (LcdRect){ 0, 0, 36, 12 }, s_port[1] == 1 ? "Master" : "Slave", 0);
    if (s_port[1] != 1) {
        drawAt(lcd, &Font6x12, 38, 0, "Addr:");
        snprintf(text, sizeof(text), "%u", s_port[0]);
        drawField(lcd, (LcdRect){ 68, 0, 18, 12 }, text, s_portCursor == 3);
    }
    drawAt(lcd, &Font6x12, 0, 12, "Baudrate:");
    /* An index beyond the table shows "?" instead of reading past its end. OK refuses such a value
       until a step has brought it back into range. */
    drawField(lcd, (LcdRect){ 68, 12, 36, 12 }, s_port[5] <= 4 ? s_baudTexts[s_port[5]] : "?", s_portCursor == 0);
    drawAt(lcd, &Font6x12, 0, 24, "DataBit:");
    snprintf(text, sizeof(text), "%d", s_port[2]);
    drawField(lcd, (LcdRect){ 68, 24, 6, 12 }, text, 0);
    drawAt(lcd, &Font6x12, 0, 36, "StopBit:");
    snprintf(text, sizeof(text), "%d", s_port[3]);
    drawField(lcd, (LcdRect){ 68, 36, 6, 12 }, text, s_portCursor == 1);
    drawAt(lcd, &Font6x12, 0, 48, "Parity:");
    drawField(lcd, (LcdRect){ 68, 48, 24, 12 }, s_port[4] <= 2 ? s_parityTexts[s_port[4]] : "?", s_portCursor == 2);
    return 1;
}

static int portEnter(const LcdContext *lcd, intptr_t argument)
{
    if (argument != 0 && argument != 1)
        return -3;
    HmiClearScreen(lcd);
    s_portNumber = (int)argument;
    ConfReadNode(s_portNumber == 0 ? CONF_NODE_UART1 : CONF_NODE_UART2, s_port, sizeof(s_port));
    /* The cursor may come from the other port: after a slave's address it is 3, which a master
       does not have, so it is pulled back to 2. */
    if (s_portCursor > portLastField())
        s_portCursor = portLastField();
    return portDraw(lcd, 0);
}

static void portStep(int up)
{
    switch (s_portCursor) {
    case 0:
        /* An index outside 0 to 4 also lands in the table, at 0 going up and at 4 going down, so
           one key press replaces a "?". */
        s_port[5] = up ? (s_port[5] >= 4 ? 0 : s_port[5] + 1) : (s_port[5] == 0 || s_port[5] > 4 ? 4 : s_port[5] - 1);
        break;
    case 1:
        s_port[3] = s_port[3] == 1 ? 2 : 1;
        break;
    case 2:
        s_port[4] = up ? (s_port[4] >= 2 ? 0 : s_port[4] + 1) : (s_port[4] == 0 || s_port[4] > 2 ? 2 : s_port[4] - 1);
        break;
    case 3:
        /* The address runs through 1 to 255 and skips 0: up from 255 gives 1, down from 1 gives
           255, and a stored 0 becomes 1 in either direction. */
        if (up)
            s_port[0] = s_port[0] == 255 || s_port[0] == 0 ? 1 : s_port[0] + 1;
        else
            s_port[0] = s_port[0] == 1 ? 255 : s_port[0] == 0 ? 1 : s_port[0] - 1;
        break;
    default:
        break;
    }
}

static int portEvent(const LcdContext *lcd, const HmiEvent *event, int *navigation)
{
    int nav = HMI_NAV_STAY;
    if (event->type == HMI_EV_KEY) {
        switch (event->payload) {
        case HMI_KEY_RIGHT:
            s_portCursor = s_portCursor >= portLastField() ? 0 : s_portCursor + 1;
            break;
        case HMI_KEY_LEFT:
            s_portCursor = s_portCursor <= 0 ? portLastField() : s_portCursor - 1;
            break;
        case HMI_KEY_UP:
        case HMI_KEY_DOWN:
            portStep(event->payload == HMI_KEY_UP);
            break;
        case HMI_KEY_OK: {
            /* Checked before the write, so a refused value leaves the node as it was. This path
               returns without setting the navigation result. */
            if (s_port[5] > 4 || s_port[4] > 2)
                return -3;
            /* Only the six bytes this page knows are taken over; bytes 6 to 37 of the node are
               written as zero. */
            uint8_t node[38] = { 0 };
            memcpy(node, s_port, 6);
            ConfWriteNode(s_portNumber == 0 ? CONF_NODE_UART1 : CONF_NODE_UART2, node, sizeof(node));
            nav = HMI_NAV_LEAVE;
            break;
        }
        case HMI_KEY_ESC:
            nav = HMI_NAV_LEAVE;
            break;
        default:
            break;
        }
        if (nav == HMI_NAV_STAY)
            portDraw(lcd, 0);
    }
    HmiSetNavigation(navigation, nav);
    return 1;
}

const HmiPageHandlers g_rs485Page = { NULL, portEnter, portDraw, portEvent, HmiResultBack };

/* ---- network ---- */

static uint8_t s_network[53];
/* Row 0 is the mode and rows 1 to 3 are addresses. s_netDigit runs from 0 to 11 over an address's
   digits without the colons, three to a byte. */
static int s_netRow, s_netEditing, s_netDigit;
/* Working copy of the row being edited. s_network changes only in netCommit, so Esc drops an edit
   just by clearing s_netEditing. */
static uint32_t s_netValue;

/* The row must be 1 to 3, giving offsets 0, 4 and 8. The first stored byte goes into the low bits,
   which netDraw prints first and netCommit writes back first. */
static uint32_t netAddress(int row)
{
    const uint8_t *p = s_network + 4 * (row - 1);
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

static int netDraw(const LcdContext *lcd, intptr_t argument)
{
    (void)argument;
    for (int row = 0; row < 4; ++row) {
        char text[20];
        int32_t y = 16 * row;
        int editing = s_netEditing && s_netRow == row;
        if (row == 0) {
            uint32_t mode = editing ? s_netValue : s_network[20];
            snprintf(text, sizeof(text), "%s", mode == 1 ? "DHCP" : "manual");
        } else {
            uint32_t v = editing ? s_netValue : netAddress(row);
            snprintf(text, sizeof(text), "%03u:%03u:%03u:%03u", v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF, v >> 24);
        }
        int selected = !s_netEditing && s_netRow == row;
        LcdRect band = { 0, y, 128, 16 };
        LcdFillRect(lcd, band.x, band.y, band.w, band.h, selected ? 1 : 0);
        /* Turns the digit number into a position in the text by adding one for each colon passed:
           digit 3 is character 4, digit 11 is character 14. The value -1 matches no character. */
        int inverted = editing && row > 0 ? s_netDigit + s_netDigit / 3 : -1;
        int32_t pen = 0;
        int index = 0;
        for (const char *p = text; *p != 0 && pen < 128; ++index) {
            int32_t advance = 0;
            /* Outside editing the whole selected row is inverted; during editing it is the mode
               text or just the one digit, which tells the two states apart. */
            int invert = selected || (editing && row == 0) || index == inverted;
            p = LcdDrawChar(lcd, &Font8x16, p, band, (LcdOffset){ pen, 0 }, invert, &advance);
            pen += advance;
        }
    }
    return 1;
}

static int netEnter(const LcdContext *lcd, intptr_t argument)
{
    HmiClearScreen(lcd);
    s_netRow = 0;
    s_netEditing = 0;
    s_netDigit = 0;
    ConfReadNode(CONF_NODE_NETWORK, s_network, sizeof(s_network));
    return netDraw(lcd, argument);
}

/* Steps one decimal digit of one byte: digit 4 gives shift 8 and the tens place. Hundreds and tens
   change only if the byte stays within 0 to 255, so 155 goes up to 255 but 156 stays. The units
   step the whole byte with carry and wrap, 199 to 200 and 255 to 0. */
static void netStepByte(int up)
{
    int shift = 8 * (s_netDigit / 3);
    int digit = s_netDigit % 3;
    int b = (int)((s_netValue >> shift) & 0xFF);
    if (up) {
        if (digit == 0 && b < 156)
            b += 100;
        else if (digit == 1 && b < 246)
            b += 10;
        else if (digit == 2)
            b = b == 255 ? 0 : b + 1;
    } else {
        if (digit == 0 && b >= 100)
            b -= 100;
        else if (digit == 1 && b >= 10)
            b -= 10;
        else if (digit == 2)
            b = b == 0 ? 255 : b - 1;
    }
    /* The byte's old bits are cleared first, so the other three bytes of the address keep their
       values. */
    s_netValue = (s_netValue & ~(0xFFu << shift)) | ((uint32_t)b << shift);
}

static void netCommit(void)
{
    /* Only the edited row changes: the other addresses stay as stored. */
    if (s_netRow == 0) {
        s_network[20] = (uint8_t)s_netValue;
    } else {
        uint8_t *p = s_network + 4 * (s_netRow - 1);
        for (int i = 0; i < 4; ++i)
            p[i] = (uint8_t)(s_netValue >> (8 * i));
    }
    ConfWriteNode(CONF_NODE_NETWORK, s_network, sizeof(s_network));
}

static int netEvent(const LcdContext *lcd, const HmiEvent *event, int *navigation)
{
    int nav = HMI_NAV_STAY;
    if (event->type == HMI_EV_KEY) {
        uint32_t key = event->payload;
        if (!s_netEditing) {
            if (key == HMI_KEY_UP) {
                s_netRow = s_netRow == 0 ? 3 : s_netRow - 1;
            } else if (key == HMI_KEY_DOWN) {
                s_netRow = s_netRow == 3 ? 0 : s_netRow + 1;
            } else if (key == HMI_KEY_OK) {
                s_netEditing = 1;
                s_netDigit = 0;
                s_netValue = s_netRow == 0 ? s_network[20] : netAddress(s_netRow);
            } else if (key == HMI_KEY_ESC) {
                nav = HMI_NAV_LEAVE;
            }
        } else if (key == HMI_KEY_OK) {
            netCommit();
            s_netEditing = 0;
        } else if (key == HMI_KEY_ESC) {
            /* Esc here ends only the edit; a second Esc, now outside editing, leaves the page. */
            s_netEditing = 0;
        } else if (s_netRow == 0) {
            /* A mode other than 1 is drawn as "manual", and the first step turns it into 1. */
            if (key == HMI_KEY_UP || key == HMI_KEY_DOWN)
                s_netValue = s_netValue == 1 ? 0 : 1;
        } else if (key == HMI_KEY_LEFT) {
            s_netDigit = s_netDigit == 0 ? 11 : s_netDigit - 1;
        } else if (key == HMI_KEY_RIGHT) {
            s_netDigit = s_netDigit == 11 ? 0 : s_netDigit + 1;
        } else if (key == HMI_KEY_UP || key == HMI_KEY_DOWN) {
            netStepByte(key == HMI_KEY_UP);
        }
        if (nav == HMI_NAV_STAY)
            netDraw(lcd, 0);
    }
    HmiSetNavigation(navigation, nav);
    return 1;
}

const HmiPageHandlers g_networkPage = { NULL, netEnter, netDraw, netEvent, HmiResultBack };

/* ---- PLC information ---- */

static int infoDraw(const LcdContext *lcd, intptr_t argument)
{
    (void)argument;
    LcdDrawRect(lcd, 5, 5, lcd->width - 10, lcd->height - 10, 1, 0);
    uint8_t model[61];
    /* One byte more than the 60 that are read stays zero, so the text is terminated even when the
       node fills all 60. */
    memset(model, 0, sizeof(model));
    if (ConfReadNode(CONF_NODE_MODEL, model, 60) != CONF_OK || model[0] == 0)
        snprintf((char *)model, sizeof(model), "%s", DEFAULT_MODEL_TEXT);
    char text[160];
    snprintf(text, sizeof(text), "CPU:%s\nFW :%s\n%s\n%s\n", (const char *)model, FIRMWARE_VERSION_TEXT, __DATE__,
             __TIME__);
    LcdRect rect = { 7, 7, lcd->width - 14, lcd->height - 14 };
    LcdDrawText(lcd, text, &rect);
    return 1;
}

static int infoEnter(const LcdContext *lcd, intptr_t argument)
{
    HmiClearScreen(lcd);
    return infoDraw(lcd, argument);
}

static int infoEvent(const LcdContext *lcd, const HmiEvent *event, int *navigation)
{
    (void)lcd;
    int leave = event->type == HMI_EV_KEY && (event->payload == HMI_KEY_ESC || event->payload == HMI_KEY_OK);
    HmiSetNavigation(navigation, leave ? HMI_NAV_LEAVE : HMI_NAV_STAY);
    return 1;
}

const HmiPageHandlers g_plcInfoPage = { NULL, infoEnter, infoDraw, infoEvent, HmiResultBack };

/* ---- alarm history ---- */

static AlarmHistoryEntry s_history[5]; /* newest first */
/* s_alarmView is the screen number, 0 to 2, with two entries to a screen. alarmDraw sets
   s_alarmEmptySeen and alarmEvent reads it, so Down acts on what was last drawn. */
static int s_alarmView, s_alarmEmptySeen;

static int alarmDraw(const LcdContext *lcd, intptr_t argument)
{
    (void)argument;
    /* Cleared on every draw, not only on entry, because an alarm takes two text rows and an empty
       entry one; remains of the previous view would show otherwise. */
    HmiClearScreen(lcd);
    s_alarmEmptySeen = 0;
    int32_t y = 0;
    for (int k = 1; k <= 2; ++k) {
        /* View 1 shows entries 3 and 4, view 2 entries 5 and 6. There is no sixth entry, so the
           test on number must come before the array access; it also marks the last view as having
           an empty entry, which stops Down there. */
        int number = 2 * s_alarmView + k;
        char text[40];
        LcdRect row = { 0, y, lcd->width, 12 };
        if (number > 5 || s_history[number - 1].code == 0) {
            snprintf(text, sizeof(text), "%d.NO FAULT", number);
            LcdDrawFontText(lcd, &Font6x12, text, row, 0, 0, row.w);
            s_alarmEmptySeen = 1;
            y += 12;
            continue;
        }
        const AlarmHistoryEntry *e = &s_history[number - 1];
        snprintf(text, sizeof(text), "%d.ERR CODE:%d", number, e->code);
        LcdDrawFontText(lcd, &Font6x12, text, row, 0, 0, row.w);
        y += 12;
        /* The zone offset is added by hand and gmtime_r then splits the sum, so the host's own
           time zone plays no part. A zoneMinutes of 60 adds 3600 seconds. */
        time_t t = (time_t)e->time + (time_t)e->zoneMinutes * 60;
        struct tm tm;
        gmtime_r(&t, &tm);
        snprintf(text, sizeof(text), "%02d:%02d:%02d %04d-%02d-%02d", tm.tm_hour, tm.tm_min, tm.tm_sec,
                 tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
        LcdDrawFontText(lcd, &Font6x12, text, (LcdRect){ 0, y, lcd->width, 12 }, 0, 0, lcd->width);
        y += 12;
    }
    if (s_alarmView != 0)
        LcdDrawGlyph(lcd, (LcdRect){ 90, 51, 16, 12 }, (LcdOffset){ 0, 0 }, &g_arrowUp, 0);
    if (!s_alarmEmptySeen)
        LcdDrawGlyph(lcd, (LcdRect){ 98, 51, 8, 12 }, (LcdOffset){ 0, 0 }, &g_arrowDown, 0);
    return 1;
}

static int alarmEnter(const LcdContext *lcd, intptr_t argument)
{
    AlarmInfo info;
    AlarmSnapshot(&info);
    /* Reverses the snapshot, so that history[4] becomes entry 1. The page works on this copy, and
       later alarms appear only when it is entered again. */
    for (int i = 0; i < 5; ++i)
        s_history[i] = info.history[4 - i];
    return alarmDraw(lcd, argument);
}

static int alarmEvent(const LcdContext *lcd, const HmiEvent *event, int *navigation)
{
    int nav = HMI_NAV_STAY;
    if (event->type == HMI_EV_KEY) {
        if (event->payload == HMI_KEY_UP) {
            if (s_alarmView > 0)
                --s_alarmView;
            alarmDraw(lcd, 0);
        } else if (event->payload == HMI_KEY_DOWN) {
            if (!s_alarmEmptySeen)
                s_alarmView = s_alarmView >= 2 ? 0 : s_alarmView + 1;
            alarmDraw(lcd, 0);
        } else if (event->payload == HMI_KEY_ESC || event->payload == HMI_KEY_OK) {
            /* Reset on leaving, since alarmEnter does not do it; the next visit then begins with
               the newest entries. */
            s_alarmView = 0;
            nav = HMI_NAV_LEAVE;
        }
    }
    HmiSetNavigation(navigation, nav);
    return 1;
}

const HmiPageHandlers g_alarmPage = { NULL, alarmEnter, alarmDraw, alarmEvent, HmiResultBack };
