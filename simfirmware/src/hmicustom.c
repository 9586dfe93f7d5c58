/* Page 3001: the project's own display pages from the display image (part 'd').
   The image arrives by download, so every offset, count and size is checked
   against its section before anything is read. */
#include "fwlog.h"
#include "hmi.h"
#include "hmiformat.h"
#include "hmipage.h"
#include "memarea.h"
#include "userprog.h"

#include <math.h>
#include <stdatomic.h>
#include <string.h>

/* Draws the project's pages from a binary image and lets the user select, edit and trigger their
   items by key. Entering an image cuts it into sections; each draw then walks the items of the
   current page and numbers the selectable ones as it goes. Key events change only the selection
   and the edit state, and the redraw that follows does the work: it loads the edit buffer, writes
   the variable or runs the button. The sections point into the image itself, so the parts lock is
   held while they are used. The PLC thread exchanges page numbers with this code through three
   atomics. */
typedef struct Section
{
    const uint8_t *data;
    uint32_t length;
} Section;

/* OK moves a selected field from browse to activate. The next draw turns that into editing within
   the same pass, and a second OK sets commit, which the draw ends by going back to browse. A
   selected string list uses the list state in place of browse. */
enum
{
    EDIT_BROWSE = 0,
    EDIT_EDITING = 1,
    EDIT_ACTIVATE = 2,
    EDIT_COMMIT = 3,
    EDIT_LIST = 4
};

/* Page counts are 16-bit, so this number is at or above any count and drawLocked shows the "not
   custom page" text for it. */
#define NO_PAGE 0xFFFFu
/* Both the index and the stored page stay below 255, which is why one byte per entry is enough. */
#define RETURN_TABLE_SIZE 255u
#define EDIT_LENGTH 24

/* enterImage zeroes the whole structure, so zero has to remain a valid start value for each field:
   page 0, first item, browsing. */
typedef struct CustomPageState
{
    /* These borrow memory from the image and own nothing; they become stale when the program parts
       are replaced, which the generation field detects. */
    Section pages, enums, images, strings;
    uint16_t pageCount;
    uint16_t current;
    /* While a page is being drawn this is the number of the item at hand; after the draw it is the
       total that moveSelection wraps against. */
    uint8_t selectableCount;
    uint8_t selected;
    uint8_t editState;
    /* Signed because the left key may take it to -1 before the next draw brings it back into the
       field. */
    int8_t cursor;
    char edit[EDIT_LENGTH + 1];
    /* enumeration being chosen: its record's offset in the section and the entry shown */
    int editIsEnum;
    uint32_t editEnumRecord;
    int32_t editEnumIndex;
    int32_t listView;
    /* Counts draws; the lowest bit switches the line under an enumeration being edited on and off. */
    uint8_t blink;
    uint8_t ticks;
    /* Value of ProgramPartsGeneration when the sections were taken; a difference means they must
       be taken again before use. */
    uint32_t generation;
    uint16_t drawnPage; /* the page the screen shows */
} CustomPageState;

static CustomPageState s_state;
static uint8_t s_returnTable[RETURN_TABLE_SIZE];

/* What puPage reads and writes from the PLC thread. */
static atomic_uint s_knownPageCount;
/* Zero-based like s_pendingRequest, whereas HmiRequestPage takes pages counted from 1. */
static atomic_uint s_knownCurrent;
static atomic_uint s_pendingRequest;

static const char s_decimalSet[] = "0123456789.- ";
static const char s_lowerHexSet[] = "0123456789abcdef";
static const char s_upperHexSet[] = "0123456789ABCDEF";

/* ---- bounded reads ---- */

static int inside(const Section *s, uint32_t offset, uint32_t size)
{
    /* Subtracting from the length instead of adding to the offset keeps the test free of overflow.
       With length 10 and offset 8, a size of 4 fails because only 2 bytes remain. */
    return s->data != NULL && offset <= s->length && size <= s->length - offset;
}

static uint32_t rd8(const Section *s, uint32_t offset)
{
    /* Out of range reads as 0, here and in rd16 and rd32. A caller that must tell a stored 0 from
       a missing one has to ask inside() itself. */
    return inside(s, offset, 1) ? s->data[offset] : 0;
}

static uint32_t rd16(const Section *s, uint32_t offset)
{
    return inside(s, offset, 2) ? (uint32_t)(s->data[offset] | s->data[offset + 1] << 8) : 0;
}

static uint32_t rd32(const Section *s, uint32_t offset)
{
    if (!inside(s, offset, 4))
        return 0;
    const uint8_t *p = s->data + offset;
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

static uint32_t bitmapBytes(uint32_t w, uint32_t h)
{
    /* A bitmap takes w bytes for each started group of eight rows: 10 wide and 12 high gives 2 *
       10 = 20 bytes. */
    return (h + 7u) / 8u * w;
}

/* Record i of a section of the enumeration kind (count, offsets, records);
   sets *record and returns 1 when the record's head lies inside. */
static int tableRecord(const Section *s, uint32_t i, uint32_t *record)
{
    uint32_t count = rd32(s, 0);
    /* Computed in 64 bits, since four times a 32-bit count read from the image could wrap around
       and pass the comparison. */
    if (!inside(s, 0, 4) || i >= count || (uint64_t)4 + 4ull * count > s->length)
        return 0;
    /* Offsets count from the end of the offset table. With 3 records and a stored offset of 10,
       the record starts at 4 + 12 + 10 = 26. */
    uint64_t at = 4ull + 4ull * count + rd32(s, 4 + 4 * i);
    if (at + 4 > s->length)
        return 0;
    *record = (uint32_t)at;
    return 1;
}

/* Entry j of a record: same layout one level down. */
static int recordEntry(const Section *s, uint32_t record, uint32_t j, uint32_t entrySize, uint32_t *entry)
{
    uint32_t m = rd32(s, record);
    if (j >= m || (uint64_t)record + 4 + 4ull * m > s->length)
        return 0;
    /* entrySize covers just the fixed head of the entry; the caller checks the bitmap behind it
       once the head has given its dimensions. */
    uint64_t at = (uint64_t)record + 4 + 4ull * m + rd32(s, record + 4 + 4 * j);
    if (at + entrySize > s->length)
        return 0;
    *entry = (uint32_t)at;
    return 1;
}

/* Entry count of a record, 0 when its offset table does not fit: a count read
   from a bad image must not make the loops over it run for billions of rounds. */
static uint32_t recordCount(const Section *s, uint32_t record)
{
    uint32_t m = rd32(s, record);
    if (!inside(s, record, 4) || (uint64_t)record + 4 + 4ull * m > s->length)
        return 0;
    return m;
}

/* ---- variables ---- */

typedef struct VarValue
{
    int exists;
    uint32_t typeCode;
    uint32_t size;
    uint8_t bytes[128];
} VarValue;

/* Copies a variable's current value out of the program tables. A variable that is not found leaves
   the whole structure zero, so callers test exists before they trust a zero value. */
static void readVariable(uint32_t index, VarValue *v)
{
    memset(v, 0, sizeof(*v));
    /* The lock spans both the lookup and the copy, because the address found belongs to tables
       that may change once it is released. */
    ProgramTablesLock();
    void *address = NULL;
    uint32_t type = 0, used = 0;
    if (ReadVariableByIndex(index, &address, &type, &used) == 0) {
        v->exists = 1;
        v->typeCode = type;
        v->size = used;
        /* A value longer than 25 bytes, or one without an address, keeps its type and size but
           leaves the bytes at zero. */
        if (address != NULL && used <= 25)
            memcpy(v->bytes, address, used);
    }
    ProgramTablesUnlock();
}

/* Decides whether an item is drawn. The index 0xFFFFFFFF means no condition; otherwise the
   variable must exist, be one byte long and be nonzero, so a missing variable hides the item. */
static int visible(uint32_t index)
{
    if (index == 0xFFFFFFFFu)
        return 1;
    VarValue v;
    readVariable(index, &v);
    return v.exists && v.size == 1 && v.bytes[0] != 0;
}

static int64_t valueAsInteger(const VarValue *v)
{
    const uint8_t *b = v->bytes;
    uint64_t u = 0;
    /* Reading eight bytes is fine for shorter types too, as readVariable has zeroed everything
       behind the value. */
    for (int i = 0; i < 8; ++i)
        u |= (uint64_t)b[i] << (8 * i);
    switch (v->typeCode % 20) {
    case IEC_BASE_SINT:
        return (int8_t)b[0];
    case IEC_BASE_INT:
        return (int16_t)(u & 0xFFFF);
    case IEC_BASE_DINT:
        return (int32_t)(u & 0xFFFFFFFFu);
    case IEC_BASE_LINT:
        return (int64_t)u;
    case IEC_BASE_USINT:
    case IEC_BASE_BYTE:
    case IEC_BASE_BOOL:
        return b[0];
    case IEC_BASE_UINT:
    case IEC_BASE_WORD:
        return (int64_t)(u & 0xFFFF);
    case IEC_BASE_ULINT:
    case IEC_BASE_LWORD:
        return (int64_t)u;
    default:
        /* The remaining types give their low 32 bits without sign, matching the default case of
           entryAsType so that the two results can be compared. */
        return (int64_t)(u & 0xFFFFFFFFu);
    }
}

/* An enumeration entry's signed 32-bit value as the variable's type reads it:
   sign-extended for the signed and the narrow types (SINT -1 matches -1 and
   USINT 255 matches 255 only), the bit pattern for 32-bit unsigned and raw types. */
static int64_t entryAsType(int32_t entry, uint32_t typeCode)
{
    switch (typeCode % 20) {
    case IEC_BASE_SINT:
    case IEC_BASE_INT:
    case IEC_BASE_DINT:
    case IEC_BASE_LINT:
    case IEC_BASE_USINT:
    case IEC_BASE_BYTE:
    case IEC_BASE_BOOL:
    case IEC_BASE_UINT:
    case IEC_BASE_WORD:
        return entry;
    default:
        /* For example, an entry of -1 becomes 4294967295 here, which is what valueAsInteger
           returns for a 32-bit word with all bits set. */
        return (int64_t)(uint32_t)entry;
    }
}

static double valueAsDouble(const VarValue *v)
{
    switch (v->typeCode % 20) {
    case IEC_BASE_REAL: {
        float f;
        memcpy(&f, v->bytes, 4);
        return f;
    }
    case IEC_BASE_LREAL: {
        double d;
        memcpy(&d, v->bytes, 8);
        return d;
    }
    /* These types have no numeric reading here and count as 0, so an animation shows the picture
       whose range includes 0. */
    case IEC_BASE_TIME:
    case IEC_BASE_STRING:
    case IEC_BASE_DATE:
    case IEC_BASE_TOD:
    case IEC_BASE_DT:
        return 0.0;
    case IEC_BASE_ULINT:
    /* Assembled as unsigned, because valueAsInteger returns a signed number and would turn values
       from 2^63 upward negative. */
    case IEC_BASE_LWORD: {
        uint64_t u = 0;
        for (int i = 0; i < 8; ++i)
            u |= (uint64_t)v->bytes[i] << (8 * i);
        return (double)u;
    }
    default:
        return (double)valueAsInteger(v);
    }
}

/* ---- enter ---- */

static void takeSections(const uint8_t *part, uint32_t length)
{
    s_state.pages = s_state.enums = s_state.images = s_state.strings = (Section){ NULL, 0 };
    if (part == NULL || length < 4)
        return;
    uint32_t n = part[3];
    if (n < 3 || 4ull * (n + 1) > length)
        return;
    /* The sum is 64-bit so that large lengths cannot wrap. With three sections of 100, 20 and 30
       bytes the header takes 16 bytes, the sections start at 16, 116 and 136, and the image must
       hold at least 166 bytes. */
    uint64_t position = 4ull * (n + 1);
    uint32_t lengths[4] = { 0 };
    for (uint32_t i = 0; i < n; ++i) {
        const uint8_t *p = part + 4 + 4 * i;
        uint32_t len = (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
        if (i < 4)
            lengths[i] = len;
        position += len;
    }
    if (position > length) {
        LogPrint(LOG_ERROR, "display image sections[%llu > %u]\n", (unsigned long long)position, length);
        return;
    }
    const uint8_t *at = part + 4 * (n + 1);
    Section *targets[4] = { &s_state.pages, &s_state.enums, &s_state.images, &s_state.strings };
    /* An image with three sections leaves strings empty; sections after the fourth count towards
       the length check but are not kept. */
    for (uint32_t i = 0; i < 4 && i < n; ++i) {
        *targets[i] = (Section){ at, lengths[i] };
        at += lengths[i];
    }
}

/* Declared ahead because drawLocked and enterImage call each other. */
static int enterImage(const LcdContext *lcd, const uint8_t *image, uint32_t length);

void CustomPageReset(void)
{
    memset(&s_state, 0, sizeof(s_state));
    /* The return pages are cleared here but not in enterImage, so they outlast a newly loaded
       image. */
    memset(s_returnTable, 0, sizeof(s_returnTable));
    atomic_store(&s_knownPageCount, 0);
    atomic_store(&s_knownCurrent, 0);
    atomic_store(&s_pendingRequest, 0);
}

/* ---- drawing ---- */

static const LcdFont *fieldFont(uint32_t code)
{
    /* Codes other than 8 share the 16-row font; the 12-row form exists only as bitmaps inside
       enumeration entries. */
    return code == 8 ? &Font6x8 : &Font8x16;
}

static void drawHashes(const LcdContext *lcd, const LcdFont *font, LcdRect field, int count, int selected)
{
    char text[EDIT_LENGTH + 1];
    /* Keeps the terminator within text, which has room for 24 characters and the zero. */
    if (count > EDIT_LENGTH)
        count = EDIT_LENGTH;
    memset(text, '#', (size_t)count);
    text[count] = 0;
    LcdFillRect(lcd, field.x, field.y, field.w, field.h, selected ? 1 : 0);
    LcdDrawFontText(lcd, font, text, field, 0, selected, field.w);
}

/* Draws a text with the character at cursor inverted (cursor -1: none). */
static void drawEditText(const LcdContext *lcd, const LcdFont *font, const char *text, LcdRect field, int cursor,
                         int invertAll)
{
    int32_t pen = 0;
    int index = 0;
    while (*text != 0 && pen < field.w) {
        int32_t advance = 0;
        /* LcdDrawChar hands back the position behind the character it drew, so this assignment is
           what moves the loop forward. */
        text = LcdDrawChar(lcd, font, text, field, (LcdOffset){ pen, 0 }, invertAll || index == cursor, &advance);
        pen += advance;
        ++index;
    }
}

/* Enumeration entry: value and its three images; 0 when it does not fit. */
typedef struct EnumEntry
{
    int32_t value;
    uint32_t w8, w12, w16;
    uint32_t images; /* offset of the 8-row image */
} EnumEntry;

/* Reads the 7-byte head (value and three widths) and checks that the three bitmaps behind it fit.
   Widths 6, 8 and 10 need 6 + 2 * 8 + 2 * 10 = 42 bytes, as the 12- and 16-row images take two
   bytes per column. */
static int enumEntry(uint32_t record, uint32_t j, EnumEntry *e)
{
    const Section *s = &s_state.enums;
    uint32_t at;
    if (!recordEntry(s, record, j, 7, &at))
        return 0;
    e->value = (int32_t)rd32(s, at);
    e->w8 = rd8(s, at + 4);
    e->w12 = rd8(s, at + 5);
    e->w16 = rd8(s, at + 6);
    e->images = at + 7;
    return inside(s, e->images, e->w8 + 2 * e->w12 + 2 * e->w16);
}

/* The bitmaps follow one another in the order 8, 12 and 16 rows. With widths 6, 8 and 10 they
   begin at 0, 6 and 22. The entry must have passed enumEntry, since nothing is checked again here. */
static LcdImage enumImage(const EnumEntry *e, uint32_t fontCode)
{
    const uint8_t *base = s_state.enums.data + e->images;
    if (fontCode == 8)
        return (LcdImage){ (int32_t)e->w8, 8, base };
    if (fontCode == 12)
        return (LcdImage){ (int32_t)e->w12, 12, base + e->w8 };
    return (LcdImage){ (int32_t)e->w16, 16, base + e->w8 + 2 * e->w12 };
}

/* Draws an enumeration field and carries out its pending edit step, because the variable's index
   and type are at hand only while the item is being drawn. Activation picks the entry to start
   from, editing shows the chosen entry, and commit writes it before the normal display follows. */
static void drawEnumField(const LcdContext *lcd, LcdRect field, uint32_t fontCode, uint32_t enumIndex,
                          uint32_t varIndex, VarValue *value, int writable, int *selectable)
{
    uint32_t record;
    int haveRecord = tableRecord(&s_state.enums, enumIndex, &record);
    int mine = 0;
    if (writable) {
        /* selectableCount has not been raised for this field yet, so it equals the field's own
           number. */
        mine = s_state.selected == s_state.selectableCount;
        *selectable = 1;
    }
    const LcdFont *font = fieldFont(fontCode);
    if (mine && s_state.editState == EDIT_ACTIVATE) {
        s_state.editIsEnum = 1;
        s_state.editEnumRecord = haveRecord ? record : 0;
        /* Editing starts at the first entry when the variable's value matches none of them. */
        s_state.editEnumIndex = 0;
        int64_t v = valueAsInteger(value);
        uint32_t m = haveRecord ? recordCount(&s_state.enums, record) : 0;
        for (uint32_t j = 0; j < m; ++j) {
            EnumEntry e;
            if (enumEntry(record, j, &e) && entryAsType(e.value, value->typeCode) == v) {
                s_state.editEnumIndex = (int32_t)j;
                break;
            }
        }
        /* Set before the next test so that the field already appears in edit form in this same
           draw. */
        s_state.editState = EDIT_EDITING;
    }
    if (mine && s_state.editState == EDIT_EDITING && s_state.editIsEnum) {
        EnumEntry e;
        if (!haveRecord || !enumEntry(record, (uint32_t)s_state.editEnumIndex, &e)) {
            drawHashes(lcd, font, field, EDIT_LENGTH, 1);
            return;
        }
        LcdImage image = enumImage(&e, fontCode);
        LcdDrawGlyph(lcd, field, (LcdOffset){ 0, 0 }, &image, 1);
        /* blink grows with every draw, so the tick redraws make the line below the field flash. */
        int dark = s_state.blink & 1;
        for (int32_t x = field.x; x <= field.x + image.width; ++x)
            if (lcd->pixel)
                lcd->pixel(x, field.y + field.h, dark);
        return;
    }
    if (mine && s_state.editState == EDIT_COMMIT && s_state.editIsEnum) {
        EnumEntry e;
        if (haveRecord && enumEntry(record, (uint32_t)s_state.editEnumIndex, &e)) {
            /* extended by the variable's type: a LINT chosen as -1 is -1 */
            uint8_t chosen[128] = { 0 };
            uint64_t v = (uint64_t)entryAsType(e.value, value->typeCode);
            for (int i = 0; i < 8; ++i)
                chosen[i] = (uint8_t)(v >> (8 * i));
            WriteVariableByIndex(varIndex, chosen);
        }
        s_state.editState = EDIT_BROWSE;
        /* Read again so that the field shows what the variable holds after the write, not the
           value fetched before it. */
        readVariable(varIndex, value);
    }
    int selected = mine;
    if (haveRecord) {
        int64_t v = valueAsInteger(value);
        uint32_t m = recordCount(&s_state.enums, record);
        for (uint32_t j = 0; j < m; ++j) {
            EnumEntry e;
            if (enumEntry(record, j, &e) && entryAsType(e.value, value->typeCode) == v) {
                LcdImage image = enumImage(&e, fontCode);
                LcdDrawGlyph(lcd, field, (LcdOffset){ 0, 0 }, &image, selected);
                return;
            }
        }
    }
    drawHashes(lcd, font, field, EDIT_LENGTH, selected);
}

/* Shows the first picture whose range contains the value, and draws nothing when none does. Each
   entry starts with 10 bytes: two float bounds, width and height. */
static void drawAnimationField(const LcdContext *lcd, LcdRect field, uint32_t listIndex, const VarValue *value)
{
    const Section *s = &s_state.images;
    uint32_t record;
    if (!tableRecord(s, listIndex, &record))
        return;
    double v = valueAsDouble(value);
    uint32_t m = recordCount(s, record);
    for (uint32_t j = 0; j < m; ++j) {
        uint32_t at;
        if (!recordEntry(s, record, j, 10, &at))
            continue;
        float lower, upper;
        uint32_t lo = rd32(s, at), hi = rd32(s, at + 4);
        memcpy(&lower, &lo, 4);
        memcpy(&upper, &hi, 4);
        /* The bounds count as inside, with a small tolerance for float rounding. With ranges 0 to
           10 and 10 to 20, a value of 10 takes the first picture because the search stops there. */
        if ((lower < v && v < upper) || fabs(lower - v) < 0.000001 || fabs(upper - v) < 0.000001) {
            uint32_t w = rd8(s, at + 8), h = rd8(s, at + 9);
            if (!inside(s, at + 10, bitmapBytes(w, h)))
                return;
            LcdImage image = { (int32_t)w, (int32_t)h, s->data + at + 10 };
            LcdDrawGlyph(lcd, field, (LcdOffset){ 0, 0 }, &image, 0);
            return;
        }
    }
}

/* Pads on the left with blanks: 1 centres, 2 aligns right, and other values leave the text at the
   left. With length 8, "12" gets 3 blanks when centred and 6 when aligned right. The buffer must
   hold length + 1 bytes. */
static void alignText(char *text, int length, int alignment)
{
    int n = (int)strlen(text);
    if (n > length)
        n = length;
    text[n] = 0;
    int pad = alignment == 1 ? (length - n) / 2 : alignment == 2 ? length - n : 0;
    if (pad > 0) {
        /* The ranges overlap, hence memmove; the extra byte carries the terminator along. */
        memmove(text + pad, text, (size_t)n + 1);
        memset(text, ' ', (size_t)pad);
    }
}

static void formatField(char *out, int length, const char *format, const VarValue *value, int alignment)
{
    /* A value that cannot be formatted fills the whole field with '#'. */
    if (FormatValueText(out, (uint32_t)length + 1, format, value->typeCode, value->bytes) < 1) {
        memset(out, '#', (size_t)length);
        out[length] = 0;
    }
    alignText(out, length, alignment);
}

static const char *editSet(void)
{
    return g_hexEditFlag == 1 ? s_lowerHexSet : g_hexEditFlag == 2 ? s_upperHexSet : s_decimalSet;
}

/* Number counterpart of drawEnumField, with the same order of activate, edit, commit and display.
   The edit happens on text: the formatted value is copied into the edit buffer, changed by
   stepCharacter, and parsed back with the same format on commit. */
static void drawNumberField(const LcdContext *lcd, LcdRect field, uint32_t fontCode, int length, const char *format,
                            int alignment, int writable, uint32_t varIndex, VarValue *value, int *selectable)
{
    const LcdFont *font = fieldFont(fontCode);
    int mine = 0;
    if (writable) {
        mine = s_state.selected == s_state.selectableCount;
        *selectable = 1;
    }
    if (mine && s_state.editState == EDIT_ACTIVATE) {
        s_state.editIsEnum = 0;
        formatField(s_state.edit, length, format, value, alignment);
        s_state.editState = EDIT_EDITING;
    }
    if (mine && s_state.editState == EDIT_EDITING && !s_state.editIsEnum) {
        /* The arrow keys move the cursor without a limit, so it is limited here. With length 8, a
           step right from 7 gives 8 and comes back to 7. The test against 0 has to come second,
           because a length of 0 makes the first one yield -1. */
        if (s_state.cursor > length - 1)
            s_state.cursor = (int8_t)(length - 1);
        if (s_state.cursor < 0)
            s_state.cursor = 0;
        LcdFillRect(lcd, field.x, field.y, field.w, field.h, 0);
        drawEditText(lcd, font, s_state.edit, field, s_state.cursor, 0);
        return;
    }
    if (mine && s_state.editState == EDIT_COMMIT && !s_state.editIsEnum) {
        uint8_t parsed[128] = { 0 };
        /* Text that does not parse is dropped, and the variable keeps its value. */
        if (ParseValueText(s_state.edit, format, value->typeCode, parsed))
            WriteVariableByIndex(varIndex, parsed);
        s_state.editState = EDIT_BROWSE;
        readVariable(varIndex, value);
    }
    char text[EDIT_LENGTH + 1];
    formatField(text, length, format, value, alignment);
    LcdFillRect(lcd, field.x, field.y, field.w, field.h, mine ? 1 : 0);
    LcdDrawFontText(lcd, font, text, field, 0, mine, field.w);
}

/* Variable field: returns 1 when it counts as selectable. */
static int DrawFieldAt(const LcdContext *lcd, uint32_t at)
{
    const Section *s = &s_state.pages;
    LcdRect field = { (int32_t)rd8(s, at + 1), (int32_t)rd8(s, at + 2), (int32_t)rd8(s, at + 3),
                      (int32_t)rd8(s, at + 4) };
    uint32_t fontCode = rd8(s, at + 9);
    int length = (int)rd8(s, at + 10);
    /* Leaves room in the 25-byte text buffers for the field and its terminator. */
    if (length > 23)
        length = 23;
    const uint8_t *fmt = s->data + at + 11;
    uint32_t alignment = rd8(s, at + 21);
    int writable = rd8(s, at + 22) == 1;
    uint32_t varIndex = rd32(s, at + 25);
    VarValue value;
    readVariable(varIndex, &value);
    int selectable = 0;
    if (fmt[0] == '$' && fmt[1] == '$' && fmt[2] == 0 && fmt[3] == 0) {
        uint32_t index = rd32(s, at + 15);
        /* A read-only field on a missing variable is still drawn, with the value taken as 0. A
           writable one shows hashes and cannot be selected, so no write is attempted. */
        if (value.exists || !writable)
            drawEnumField(lcd, field, fontCode, index, varIndex, &value, writable && value.exists, &selectable);
        else
            drawHashes(lcd, fieldFont(fontCode), field, EDIT_LENGTH, 0);
    } else if (fmt[0] == '#' && fmt[1] == '#' && fmt[2] == 0 && fmt[3] == 0) {
        drawAnimationField(lcd, field, rd32(s, at + 15), &value);
    } else {
        char format[10];
        memcpy(format, fmt, sizeof(format));
        if (memchr(format, 0, sizeof(format)) == NULL)
            format[0] = 0; /* longer than nine characters: no format */
        if (!value.exists) {
            drawHashes(lcd, fieldFont(fontCode), field, length, 0);
            return 0;
        }
        drawNumberField(lcd, field, fontCode, length, format, (int)alignment, writable, varIndex, &value,
                        &selectable);
    }
    return selectable;
}

void DrawCustomPageElement(const LcdContext *lcd, uint32_t itemOffset)
{
    /* Counted after drawing, because the field compares its own number with the selection while it
       is drawn. */
    if (DrawFieldAt(lcd, itemOffset))
        ++s_state.selectableCount;
}

/* Draws one view of a string list: the entries whose condition holds are gathered first, then
   divided into views of as many rows as the rectangle holds. Entries are bitmaps of the item's row
   height, each behind a 5-byte head with its condition variable and width. */
void DrawStringListElement(const LcdContext *lcd, uint32_t itemOffset)
{
    const Section *p = &s_state.pages;
    const Section *s = &s_state.strings;
    LcdRect rect = { (int32_t)rd8(p, itemOffset + 1), (int32_t)rd8(p, itemOffset + 2),
                     (int32_t)rd8(p, itemOffset + 3), (int32_t)rd8(p, itemOffset + 4) };
    uint32_t rowHeight = rd8(p, itemOffset + 9);
    uint32_t listIndex = rd8(p, itemOffset + 13);
    uint32_t record;
    if (!tableRecord(s, listIndex, &record))
        return;
    uint32_t m = recordCount(s, record);
    /* Bounds the array below and keeps the view number within two digits. */
    if (m > 64)
        m = 64;
    uint32_t visibleEntries[64];
    uint32_t count = 0;
    for (uint32_t j = 0; j < m; ++j) {
        uint32_t at;
        if (!recordEntry(s, record, j, 5, &at))
            continue;
        uint32_t vis = rd32(s, at);
        int show = vis == 0xFFFFFFFFu;
        if (!show) {
            VarValue v;
            readVariable(vis, &v);
            int any = 0;
            /* Unlike visible(), this accepts variables of up to 8 bytes and shows the entry when
               at least one byte is nonzero. */
            for (uint32_t i = 0; i < v.size && i < 8; ++i)
                any |= v.bytes[i] != 0;
            show = v.exists && v.size <= 8 && any;
        }
        if (show)
            visibleEntries[count++] = at;
    }
    uint32_t rows = rowHeight > 0 ? (uint32_t)rect.h / rowHeight : 0;
    /* Rounded up: 7 entries in 3 rows give (7 + 2) / 3 = 3 views, and the last one starts at entry
       6. */
    uint32_t views = rows > 0 ? (count + rows - 1) / rows : 0;
    int mine = s_state.selected == s_state.selectableCount;
    /* Selecting the list is enough to scroll it with up and down; no OK is needed first. */
    if (mine && s_state.editState == EDIT_BROWSE) {
        s_state.editState = EDIT_LIST;
        s_state.listView = 0;
    }
    int32_t view = mine ? s_state.listView : 0;
    if (views == 0)
        view = 0;
    else if (view < 0)
        view = 0;
    else if ((uint32_t)view >= views)
        view = (int32_t)views - 1;
    /* Stored back after limiting, so that presses beyond the last view do not add up and have to
       be undone one by one. */
    if (mine)
        s_state.listView = view;
    int32_t y = rect.y;
    for (uint32_t k = 0; rows > 0 && k < rows; ++k) {
        uint32_t n = (uint32_t)view * rows + k;
        if (n >= count)
            break;
        uint32_t at = visibleEntries[n];
        uint32_t w = rd8(s, at + 4);
        if (inside(s, at + 5, bitmapBytes(w, rowHeight))) {
            LcdImage image = { (int32_t)w, (int32_t)rowHeight, s->data + at + 5 };
            LcdDrawGlyph(lcd, (LcdRect){ rect.x, y, rect.w, (int32_t)rowHeight }, (LcdOffset){ 0, 0 }, &image, 0);
        }
        /* Moves on even when the bitmap did not fit, which leaves that row empty and the others in
           place. */
        y += (int32_t)rowHeight;
    }
    char text[12];
    unsigned shown = (unsigned)view + 1;
    text[0] = (char)('0' + (shown / 10) % 10);
    text[1] = (char)('0' + shown % 10);
    text[2] = 0;
    LcdRect box = { rect.x + rect.w - 30, rect.y + rect.h - 8, 12, 8 };
    LcdFillRect(lcd, box.x, box.y, box.w, box.h, mine ? 1 : 0);
    LcdDrawFontText(lcd, &Font6x8, text, box, 0, mine, 12);
    /* Reached only when the list has a record; a list without one returns earlier and takes no
       selection number. */
    ++s_state.selectableCount;
}

static void notCustomPage(const LcdContext *lcd)
{
    if (lcd->width <= 0)
        return;
    LcdFillRect(lcd, 0, 16, 128, 16, 0);
    LcdDrawFontText(lcd, &Font8x16, "not custom page", (LcdRect){ 0, 16, 128, 16 }, 0, 0, 128);
}

/* Called in the middle of drawing, so it just records the new page and raises the redraw event;
   the page itself appears when that event is handled. */
static void changePage(uint32_t target)
{
    s_state.current = (uint16_t)target;
    atomic_store(&s_knownCurrent, target);
    s_state.selected = 0;
    HmiSetEvent(HMI_EVENT_REDRAW);
}

/* Runs a selected button's action; returns 1 when the page changed. */
static int buttonAction(uint32_t action, uint32_t argument)
{
    switch (action) {
    case 0:
        if (argument < s_state.pageCount) {
            changePage(argument);
            return 1;
        }
        return 0;
    case 2: {
        /* Goes back to the page from which the current one was requested, or to page 0 if none was
           recorded. From page 255 upward there is no entry, and the current page stays. */
        uint32_t target = s_state.current >= RETURN_TABLE_SIZE ? s_state.current : s_returnTable[s_state.current];
        changePage(target);
        return 1;
    }
    case 1: {
        VarValue v;
        readVariable(argument, &v);
        if (!v.exists)
            return 0;
        uint8_t next[128] = { 0 };
        /* A one-byte variable is toggled: 0 becomes 1 and any other value becomes 0. For other
           sizes the first byte is set to 1 and the rest to 0. */
        next[0] = v.size == 1 && v.bytes[0] == 0 ? 1 : v.size == 1 ? 0 : 1;
        WriteVariableByIndex(argument, next);
        return 0;
    }
    default:
        return 0;
    }
}

/* Giving up the current page also keeps the log short: later draws stop at the page count test and
   do not reach the faulty data again. */
static void reportBadPage(const char *what, uint32_t value)
{
    LogPrint(LOG_ERROR, "gui %s[%u]\n", what, value);
    s_state.current = NO_PAGE;
    atomic_store(&s_knownCurrent, NO_PAGE);
}

/* Draws the current page; the caller holds the parts lock. */
static int drawLocked(const LcdContext *lcd)
{
    if (s_state.generation != ProgramPartsGeneration()) {
        /* The program was loaded again: the old sections are gone. */
        uint32_t length = 0;
        const uint8_t *part = ProgramPart('d', &length);
        /* enterImage stores the new generation before it calls back into this function, so the
           second call passes this test. */
        return enterImage(lcd, part, length);
    }
    /* A page drawn over another would keep the other's pixels where it draws none. */
    if (s_state.current != s_state.drawnPage)
        HmiClearScreen(lcd);
    s_state.drawnPage = s_state.current;
    ++s_state.blink;
    /* Must restart at 0 before the items are walked, since their numbers are compared with
       selected. */
    s_state.selectableCount = 0;
    const Section *s = &s_state.pages;
    if (s->data != NULL) {
        s_state.pageCount = (uint16_t)rd16(s, 0);
        atomic_store(&s_knownPageCount, s_state.pageCount);
    }
    if (s->data == NULL || s_state.current >= s_state.pageCount) {
        notCustomPage(lcd);
        return 1;
    }
    uint32_t count = s_state.pageCount;
    if (!inside(s, 0, 2 + 2 * count)) {
        reportBadPage("page table", count);
        notCustomPage(lcd);
        return 1;
    }
    /* Page offsets count from the end of the page table. With 3 pages and a stored offset of 40,
       the page starts at 2 + 6 + 40 = 48, its item count is at 49 and the first item at 50. */
    uint64_t page = 2ull + 2ull * count + rd16(s, 2 + 2u * s_state.current);
    if (page + 2 > s->length) {
        reportBadPage("page offset", (uint32_t)page);
        notCustomPage(lcd);
        return 1;
    }
    uint32_t items = rd8(s, (uint32_t)page + 1);
    uint32_t at = (uint32_t)page + 2;
    for (uint32_t i = 0; i < items; ++i) {
        /* Nine bytes are common to the item kinds: kind, rectangle and condition variable. They
           have to be present before the full size can be worked out. */
        if (!inside(s, at, 9)) {
            reportBadPage("item", i);
            notCustomPage(lcd);
            return 1;
        }
        uint32_t kind = rd8(s, at);
        uint32_t w = rd8(s, at + 3), h = rd8(s, at + 4);
        uint32_t vis = rd32(s, at + 5);
        /* The size is also the step to the next item. A 16 by 16 picture needs 9 + 32 = 41 bytes,
           and a button of that size 14 + 32 = 46. */
        uint32_t size = kind == 0 ? 9 + bitmapBytes(w, h) : kind == 2 ? 29 : kind == 3 ? 14 + bitmapBytes(w, h) : 14;
        if (kind == 1 || kind > 4) {
            LogPrint(0x40302, "gui elem type[%d]\n", (int)kind);
            s_state.current = NO_PAGE;
            atomic_store(&s_knownCurrent, NO_PAGE);
            return 1;
        }
        if (!inside(s, at, size)) {
            reportBadPage("item size", i);
            notCustomPage(lcd);
            return 1;
        }
        LcdRect rect = { (int32_t)rd8(s, at + 1), (int32_t)rd8(s, at + 2), (int32_t)w, (int32_t)h };
        switch (kind) {
        case 0:
            if (visible(vis)) {
                LcdImage image = { (int32_t)w, (int32_t)h, s->data + at + 9 };
                LcdDrawGlyph(lcd, rect, (LcdOffset){ 0, 0 }, &image, 0);
            }
            break;
        /* A hidden field or button takes no number, so the numbers of the items behind it depend
           on which conditions hold at the moment. */
        case 2:
            if (visible(vis))
                DrawCustomPageElement(lcd, at);
            break;
        case 3: {
            if (!visible(vis))
                break;
            int mine = s_state.selected == s_state.selectableCount;
            if (mine && s_state.editState == EDIT_ACTIVATE) {
                /* Back to browse before the action runs, so that one press of OK triggers the
                   button once and not again at the next draw. */
                s_state.editState = EDIT_BROWSE;
                /* Stops at once when the page has changed, because the remaining items belong to
                   the page being left. */
                if (buttonAction(rd8(s, at + 9), rd32(s, at + 10)))
                    return 1;
            }
            ++s_state.selectableCount;
            LcdImage face = { (int32_t)w, (int32_t)h, s->data + at + 14 };
            LcdDrawGlyph(lcd, rect, (LcdOffset){ 0, 0 }, &face, mine);
            break;
        }
        case 4:
            DrawStringListElement(lcd, at);
            break;
        default:
            break;
        }
        at += size;
    }
    return 1;
}

/* Starts over with an image: clears the screen and the state, takes the sections and draws page 0.
   The caller must hold the parts lock, and the image must stay in place afterwards because the
   sections keep pointing into it. */
static int enterImage(const LcdContext *lcd, const uint8_t *image, uint32_t length)
{
    HmiClearScreen(lcd);
    memset(&s_state, 0, sizeof(s_state));
    s_state.generation = ProgramPartsGeneration();
    takeSections(image, length);
    atomic_store(&s_knownCurrent, 0);
    /* Until the draw below has read the page table, HmiRequestPage finds no pages and answers 2. */
    atomic_store(&s_knownPageCount, 0);
    return drawLocked(lcd);
}

static int customDraw(const LcdContext *lcd, intptr_t argument)
{
    (void)argument;
    /* Held for the whole draw, since bitmaps are read straight from the program part. */
    ProgramPartsReadLock();
    int r = drawLocked(lcd);
    ProgramPartsReadUnlock();
    return r;
}

static int customEnter(const LcdContext *lcd, intptr_t argument)
{
    (void)argument;
    ProgramPartsReadLock();
    uint32_t length = 0;
    const uint8_t *part = ProgramPart('d', &length);
    int r = enterImage(lcd, part, length);
    ProgramPartsReadUnlock();
    return r;
}

/* Enters an image supplied by the caller instead of part 'd'. Once the parts generation changes,
   the next draw replaces it with part 'd'. */
int CustomPageEnterImage(const LcdContext *lcd, const uint8_t *image, uint32_t length)
{
    ProgramPartsReadLock();
    int r = enterImage(lcd, image, length);
    ProgramPartsReadUnlock();
    return r;
}

/* ---- keys and requests ---- */

static void stepCharacter(int up)
{
    const char *set = editSet();
    int n = (int)strlen(set);
    int c = s_state.cursor;
    /* The test for 0 matters because strchr also finds the terminator, which is not a member of
       the set. */
    if (c < 0 || c >= EDIT_LENGTH || s_state.edit[c] == 0)
        return;
    const char *found = strchr(set, s_state.edit[c]);
    /* A character outside the set, such as '#', is replaced by the second member on up and the
       last on down. */
    if (found == NULL)
        s_state.edit[c] = up ? set[1] : set[n - 1];
    else {
        int i = (int)(found - set);
        s_state.edit[c] = up ? set[(i + 1) % n] : set[(i + n - 1) % n];
    }
}

/* Up goes to the previous entry and down to the next, wrapping around: with 4 entries, up from 0
   leads to 3. */
static void stepEnum(int up)
{
    uint32_t m = recordCount(&s_state.enums, s_state.editEnumRecord);
    if (m == 0)
        return;
    int32_t i = s_state.editEnumIndex + (up ? -1 : 1);
    if (i < 0)
        i = (int32_t)m - 1;
    else if ((uint32_t)i >= m)
        i = 0;
    s_state.editEnumIndex = i;
}

/* Moves by one item with wrap-around, using the count left by the last draw. With 3 items, a step
   forward from 2 leads to 0. */
static void moveSelection(int delta)
{
    int count = s_state.selectableCount;
    if (count <= 0) {
        s_state.selected = 0;
        return;
    }
    int sel = s_state.selected + delta;
    if (sel < 0)
        sel = count - 1;
    else if (sel >= count)
        sel = 0;
    s_state.selected = (uint8_t)sel;
}

static int eventLocked(const LcdContext *lcd, const HmiEvent *event, int *navigation);

static int customEvent(const LcdContext *lcd, const HmiEvent *event, int *navigation)
{
    ProgramPartsReadLock();
    int r;
    if (s_state.generation != ProgramPartsGeneration()) {
        /* a reload since the last draw: the event meant the old image */
        drawLocked(lcd);
        HmiSetNavigation(navigation, HMI_NAV_STAY);
        r = 1;
    } else {
        r = eventLocked(lcd, event, navigation);
    }
    ProgramPartsReadUnlock();
    return r;
}

/* Handles one event under the parts lock taken by customEvent. Keys are interpreted by the current
   edit state and mostly set a new one, and the drawLocked call that follows acts on it, so an OK
   is carried out before this function returns. */
static int eventLocked(const LcdContext *lcd, const HmiEvent *event, int *navigation)
{
    int nav = HMI_NAV_STAY;
    if (event->type == HMI_EV_KEY) {
        uint32_t key = event->payload;
        uint8_t st = s_state.editState;
        int leave = 0;
        if (st == EDIT_EDITING) {
            int isEnum = s_state.editIsEnum;
            switch (key) {
            case HMI_KEY_UP:
            case HMI_KEY_DOWN:
                if (isEnum)
                    stepEnum(key == HMI_KEY_UP);
                else
                    stepCharacter(key == HMI_KEY_UP);
                break;
            case HMI_KEY_LEFT:
                --s_state.cursor;
                break;
            case HMI_KEY_RIGHT:
                ++s_state.cursor;
                break;
            case HMI_KEY_ESC:
                /* Leaves without writing: the edit buffer is abandoned and the next draw shows the
                   variable again. */
                s_state.editState = EDIT_BROWSE;
                break;
            case HMI_KEY_OK:
                s_state.editState = EDIT_COMMIT;
                break;
            default:
                break;
            }
        } else if (st == EDIT_LIST) {
            switch (key) {
            case HMI_KEY_UP:
                --s_state.listView;
                break;
            case HMI_KEY_DOWN:
                ++s_state.listView;
                break;
            case HMI_KEY_LEFT:
            case HMI_KEY_RIGHT:
                moveSelection(key == HMI_KEY_LEFT ? -1 : 1);
                /* Lets the newly selected item be activated by OK; if it is a list too, its draw
                   switches back to the list state. */
                s_state.editState = EDIT_BROWSE;
                break;
            case HMI_KEY_ESC:
                leave = 1;
                break;
            case HMI_KEY_OK:
                s_state.editState = EDIT_COMMIT;
                break;
            default:
                break;
            }
        } else {
            switch (key) {
            case HMI_KEY_UP:
            case HMI_KEY_LEFT:
                moveSelection(-1);
                break;
            case HMI_KEY_DOWN:
            case HMI_KEY_RIGHT:
                moveSelection(1);
                break;
            case HMI_KEY_ESC:
                /* In an unfinished state ESC first falls back to browse, and it takes another
                   press to leave the page. */
                if (st == EDIT_BROWSE)
                    leave = 1;
                else
                    s_state.editState = EDIT_BROWSE;
                break;
            case HMI_KEY_OK:
                if (st == EDIT_BROWSE) {
                    s_state.editState = EDIT_ACTIVATE;
                    /* The draw below loads the edit text, so the cursor has to be at its start by
                       then. */
                    s_state.cursor = 0;
                } else {
                    s_state.editState = EDIT_COMMIT;
                }
                break;
            default:
                break;
            }
        }
        /* Other codes, 0 among them (the redraw after a page change), change
           nothing but are redrawn like any key. */
        if (leave) {
            nav = HMI_NAV_LEAVE;
        } else {
            /* The key has just caused a redraw, so the next one by tick is put off by a full five
               ticks. */
            s_state.ticks = 0;
            drawLocked(lcd);
        }
    } else if (event->type == HMI_EV_TICK) {
        /* Redrawing on every fifth tick is what refreshes the variables shown and keeps the edit
           line flashing. */
        if (++s_state.ticks >= 5) {
            s_state.ticks = 0;
            drawLocked(lcd);
        }
    } else if (event->type == HMI_EV_PAGE_REQUEST) {
        uint32_t requested = atomic_load(&s_pendingRequest);
        if (requested < RETURN_TABLE_SIZE) {
            /* Remembers where the request came from: going from page 4 to page 9 stores 4 at index
               9, and a button with action 2 on page 9 then leads back to 4. */
            if (s_state.current < RETURN_TABLE_SIZE)
                s_returnTable[requested] = (uint8_t)s_state.current;
            else
                s_returnTable[requested] = 0;
            s_state.current = (uint16_t)requested;
            atomic_store(&s_knownCurrent, requested);
            s_state.selected = 0;
            drawLocked(lcd);
        }
    }
    HmiSetNavigation(navigation, nav);
    return 1;
}

const HmiPageHandlers g_customPage = { NULL, customEnter, customDraw, customEvent, HmiResultHome };

/* Asks for a page counted from 1 and returns without waiting for it. The result is 0 when the
   request is queued or the page is 0, 1 when the page is already current, and 2 when it does not
   exist. Page 3 becomes position 2, which needs at least 3 known pages. */
int HmiRequestPage(uint32_t page)
{
    page &= 0xFFFFu;
    if (page == 0)
        return 0;
    uint32_t position = page - 1;
    if (position >= atomic_load(&s_knownPageCount))
        return 2;
    if (position == atomic_load(&s_knownCurrent))
        return 1;
    /* Stored before the event is raised, so the handler finds the position when it runs. A second
       request before that replaces the first. */
    atomic_store(&s_pendingRequest, position);
    HmiSetEvent(HMI_EVENT_PAGE_REQUEST);
    return 0;
}
