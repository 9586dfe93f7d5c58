#ifndef KORDASIM_LCD_H
#define KORDASIM_LCD_H

/* The LCD drawing toolkit: every pixel goes to the host, there is no frame buffer. */

#include <stdint.h>

typedef struct LcdContext
{
    int32_t width;
    int32_t height;
    uint8_t *scratch; /* one glyph at a time, not a frame buffer */
    uint32_t scratchSize;
    uint32_t reserved;
    void (*clear)(void);
    void (*pixel)(int32_t x, int32_t y, int32_t on);
    void (*fill)(int32_t x, int32_t y, int32_t w, int32_t h, int32_t colour); /* optional */
    void (*flush)(void);
} LcdContext;

typedef struct LcdRect
{
    int32_t x, y, w, h;
} LcdRect;

typedef struct LcdOffset
{
    int32_t dx, dy;
} LcdOffset;

typedef struct LcdImage
{
    int32_t width;
    int32_t height;
    const uint8_t *data; /* bands of 8 rows, a byte per column, bit 0 on top */
} LcdImage;

typedef struct LcdFont
{
    int32_t narrowWidth;
    int32_t wideWidth;
    int32_t height;
    uint32_t slotBytes;
    uint32_t narrowBytes;
    uint32_t wideBytes;
    const uint8_t *table;
    const uint32_t *tableSize;
    int (*glyphIndex)(uint32_t codePoint);
    void (*copyGlyph)(uint32_t offset, uint8_t *destination, uint32_t length);
    const char *(*decode)(const char *text, uint32_t *codePoint);
    int (*isWide)(uint32_t codePoint);
} LcdFont;

extern const LcdFont Font6x8;
extern const LcdFont Font6x12;
extern const LcdFont Font8x16;

extern const uint8_t g_font6x8Table[];
extern const uint8_t g_font6x12Table[];
extern const uint8_t g_font8x16Table[];
extern const uint32_t g_font6x8TableSize;
extern const uint32_t g_font6x12TableSize;
extern const uint32_t g_font8x16TableSize;

#define LCD_FALLBACK_SLOT 95

typedef struct ScrollBar
{
    int32_t x, y, w, h;
    uint32_t maximum;
    int32_t orientation; /* 0 vertical */
    uint32_t position;
} ScrollBar;

typedef struct MenuItem
{
    const char *text;
    const char *alternative;
    struct MenuItem *previous;
    struct MenuItem *next;
} MenuItem;

typedef struct MenuListPart
{
    LcdRect inner;
    MenuItem *first;
    MenuItem *last;
    int32_t count;
    int32_t selectedIndex;
    MenuItem *selected;
    int32_t firstVisibleIndex;
    MenuItem *firstVisible;
    int32_t lastVisibleIndex;
    MenuItem *lastVisible;
    int32_t rows;
    int32_t firstRowOffset;
    const LcdFont *font;
} MenuListPart;

typedef struct MenuList
{
    LcdRect outer;
    MenuListPart list;
    ScrollBar bar;
    uint32_t reserved;
    const LcdFont *barFont;
} MenuList;

/* The firmware's one display, filled at start-up. */
extern LcdContext g_lcd;
void LcdInit(LcdContext *ctx);

void LcdDrawLine(const LcdContext *ctx, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
void LcdDrawRect(const LcdContext *ctx, int32_t x, int32_t y, int32_t w, int32_t h, int32_t colour, int32_t fill);
void LcdFillRect(const LcdContext *ctx, int32_t x, int32_t y, int32_t w, int32_t h, int32_t colour);
void LcdDrawGlyph(const LcdContext *ctx, LcdRect clip, LcdOffset offset, const LcdImage *image, int invert);
int LcdDrawText(const LcdContext *ctx, const char *text, LcdRect *rect);

/* Draws one character of a font at the offset within the clip; returns the text after it
   and the advance in *advance. */
const char *LcdDrawChar(const LcdContext *ctx, const LcdFont *font, const char *text, LcdRect clip,
                        LcdOffset offset, int invert, int32_t *advance);
/* Draws a text in a font from the clip's left edge while the pen is below limitX (clip-relative). */
void LcdDrawFontText(const LcdContext *ctx, const LcdFont *font, const char *text, LcdRect clip, int32_t dy,
                     int invert, int32_t limitX);

void IntToText(int32_t value, char *out);
int GlyphIndex(uint32_t codePoint);
int IsWideChar(uint32_t codePoint);
const char *Utf8Decode(const char *text, uint32_t *codePoint);
const char *FontDecodeChar(const char *text, uint32_t *codePoint);

void MenuListInit(MenuList *list, LcdRect outer, MenuItem *items, int32_t count);
void MenuListDraw(const LcdContext *ctx, MenuListPart *list);
void MenuListSelect(MenuListPart *list, int32_t index);
void ScrollBarDraw(const LcdContext *ctx, ScrollBar *bar);

#endif
