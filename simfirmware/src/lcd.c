/*
 * Draws lines, rectangles, text, scroll bars and menu lists by passing single pixels to the
 * callbacks of an LcdContext, which LcdInit connects to the host. Text goes character by
 * character: the font decodes a code point and picks a slot, the glyph is copied into the
 * context's scratch, and LcdDrawGlyph plots it within a clip rectangle. The scratch holds one
 * glyph at a time, so two threads must not draw text at once. Menu lists link the caller's items
 * and keep a window of visible rows that is adjusted to the selection on each draw.
 */
#include "lcd.h"

#include "host.h"

#include <string.h>

/* Shared by every context that LcdInit sets up. The largest glyph here, a wide one of Font8x16,
   needs 32 bytes. */
static uint8_t s_scratch[1024];
LcdContext g_lcd;

static void hostClear(void)
{
    if (g_host.lcdClear)
        g_host.lcdClear();
}

static void hostPixel(int32_t x, int32_t y, int32_t on)
{
    if (g_host.lcdSetPixel)
        g_host.lcdSetPixel(x, y, on);
}

static void hostFlush(void)
{
    if (g_host.lcdFlush)
        g_host.lcdFlush();
}

void LcdInit(LcdContext *ctx)
{
    memset(ctx, 0, sizeof(*ctx));
    ctx->width = 128;
    ctx->height = 64;
    ctx->scratch = s_scratch;
    ctx->scratchSize = sizeof(s_scratch);
    ctx->clear = hostClear;
    ctx->pixel = hostPixel;
    /* Without a fill callback, LcdFillRect falls back to plotting pixel by pixel. */
    ctx->fill = NULL;
    ctx->flush = hostFlush;
}

static inline void plot(const LcdContext *ctx, int32_t x, int32_t y, int32_t on)
{
    if (ctx->pixel)
        ctx->pixel(x, y, on);
}

static int32_t iabs(int32_t v)
{
    return v < 0 ? -v : v;
}

/* Both axes collect their distance in an error sum and step when it exceeds the longer distance n.
   Coordinates are not clipped here but go to the pixel callback as they are. */
void LcdDrawLine(const LcdContext *ctx, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    int32_t dx = x1 - x0, dy = y1 - y0;
    int32_t sx = dx > 0 ? 1 : dx < 0 ? -1 : 0;
    int32_t sy = dy > 0 ? 1 : dy < 0 ? -1 : 0;
    int32_t adx = iabs(dx), ady = iabs(dy);
    int32_t n = adx > ady ? adx : ady;
    int32_t ex = 0, ey = 0, x = x0, y = y0;
    /* The first pass only brings the longer axis up to n without a step, so the start is plotted
       twice and n + 2 passes are needed to reach the end. From (0,0) to (4,2) the points are
       (0,0), (0,0), (1,0), (2,1), (3,1), (4,2). */
    for (int32_t i = 0; i < n + 2; ++i) {
        plot(ctx, x, y, 1);
        ex += adx;
        ey += ady;
        if (ex > n) {
            ex -= n;
            x += sx;
        }
        if (ey > n) {
            ey -= n;
            y += sy;
        }
    }
}

/* Colour -1 means leave the area alone, 1 sets pixels and any other value clears them. A fill
   callback receives the colour unchanged. */
void LcdFillRect(const LcdContext *ctx, int32_t x, int32_t y, int32_t w, int32_t h, int32_t colour)
{
    if (colour == -1)
        return;
    if (ctx->fill) {
        ctx->fill(x, y, w, h, colour);
        return;
    }
    int32_t on = colour == 1;
    if (h < w) {
        for (int32_t r = 0; r < h; ++r)
            for (int32_t c = 0; c < w; ++c)
                plot(ctx, x + c, y + r, on);
    } else {
        for (int32_t c = 0; c < w; ++c)
            for (int32_t r = 0; r < h; ++r)
                plot(ctx, x + c, y + r, on);
    }
}

/* Draws the outline in colour and the interior in fill, where -1 keeps what is inside. A 5 by 4
   rectangle has a 3 by 2 interior. */
void LcdDrawRect(const LcdContext *ctx, int32_t x, int32_t y, int32_t w, int32_t h, int32_t colour, int32_t fill)
{
    if (w < 1 || h < 1)
        return;
    int32_t on = colour == 1;
    /* One pixel thick: there is no interior, and the outline loops would plot the same pixels
       twice. */
    if (w == 1 || h == 1) {
        for (int32_t r = 0; r < h; ++r)
            for (int32_t c = 0; c < w; ++c)
                plot(ctx, x + c, y + r, on);
        return;
    }
    for (int32_t c = 0; c < w; ++c) {
        plot(ctx, x + c, y, on);
        plot(ctx, x + c, y + h - 1, on);
    }
    /* Starts at 1 and ends before h - 1 because the corners belong to the horizontal edges. */
    for (int32_t r = 1; r < h - 1; ++r) {
        plot(ctx, x, y + r, on);
        plot(ctx, x + w - 1, y + r, on);
    }
    if (fill != -1 && w > 2 && h > 2)
        LcdFillRect(ctx, x + 1, y + 1, w - 2, h - 2, fill);
}

/* Plots the part of an image that lies inside both the clip and the screen. The offset is relative
   to the clip and may be negative, which cuts columns or rows off the image's left or top. */
void LcdDrawGlyph(const LcdContext *ctx, LcdRect clip, LcdOffset offset, const LcdImage *image, int invert)
{
    if (image == NULL || image->data == NULL)
        return;
    if (clip.x >= ctx->width || clip.y >= ctx->height || clip.x + clip.w - 1 <= 0 || clip.y + clip.h - 1 <= 0)
        return;
    if ((offset.dx <= 0 && image->width + offset.dx <= 0) || (offset.dy <= 0 && image->height + offset.dy <= 0))
        return;
    /* With dx = -2 the first two columns are skipped and column 2 lands on the clip's left edge. */
    int32_t c0 = offset.dx < 0 ? -offset.dx : 0;
    int32_t r0 = offset.dy < 0 ? -offset.dy : 0;
    int32_t right = clip.x + clip.w - 1, bottom = clip.y + clip.h - 1;
    for (int32_t c = c0; c < image->width; ++c) {
        int32_t sx = clip.x + offset.dx + c;
        if (sx > right || sx >= ctx->width)
            break;
        for (int32_t r = r0; r < image->height; ++r) {
            int32_t sy = clip.y + offset.dy + r;
            if (sy > bottom || sy >= ctx->height)
                break;
            /* For a 6 pixel wide image, column 2 of row 9 is bit 1 of byte 2 + 6 * 1 = 8. */
            int bit = (image->data[c + image->width * (r / 8)] >> (r % 8)) & 1;
            /* Clear bits are plotted too, so a glyph replaces the background of its whole cell;
               inverting swaps the two. */
            plot(ctx, sx, sy, bit != (invert ? 1 : 0));
        }
    }
}

/* Malformed input gives code point 0 but still consumes at least one byte, so loops over a text
   move on. Callers stop at the terminator themselves, because decoding it would return a pointer
   past it. E4 B8 87 gives 4 << 12 | 0x38 << 6 | 7 = 0x4E07. */
const char *Utf8Decode(const char *text, uint32_t *codePoint)
{
    const uint8_t *p = (const uint8_t *)text;
    uint8_t lead = *p++;
    uint32_t cp;
    int more;
    if (lead < 0x80) {
        *codePoint = lead;
        return (const char *)p;
    }
    if ((lead & 0xE0) == 0xC0) {
        cp = lead & 0x1F;
        more = 1;
    } else if ((lead & 0xF0) == 0xE0) {
        cp = lead & 0x0F;
        more = 2;
    } else if ((lead & 0xF8) == 0xF0) {
        cp = lead & 0x07;
        more = 3;
    } else {
        *codePoint = 0;
        return (const char *)p;
    }
    /* Stops in front of a byte that doesn't continue the sequence, so a cut-off character swallows
       neither the terminator nor the next character. */
    while (more > 0 && *p != 0 && (*p & 0xC0) == 0x80) {
        cp = (cp << 6) | (*p & 0x3F);
        ++p;
        --more;
    }
    *codePoint = more == 0 ? cp : 0;
    return (const char *)p;
}

const char *FontDecodeChar(const char *text, uint32_t *codePoint)
{
    if (text == NULL)
        return NULL;
    return Utf8Decode(text, codePoint);
}

/* Must stay in ascending order for the binary search, and the position in it decides the glyph's
   slot. */
static const uint32_t s_wideCodes[4] = { 0x4E07, 0x4E2D, 0x56FD, 0x5C81 };

/* Slots 0 to 94 hold the codes 32 to 126. A wide glyph takes two slots, so the fallback at 95
   extends over 96 when read as wide, and the wide glyphs start at 97. 0x56FD is entry 2 and gets
   slot 101. */
int GlyphIndex(uint32_t codePoint)
{
    if (codePoint >= 32 && codePoint <= 126)
        return (int)codePoint - 32;
    int lo = 0, hi = 3;
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        if (s_wideCodes[mid] == codePoint)
            return 97 + 2 * mid;
        if (s_wideCodes[mid] < codePoint)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return LCD_FALLBACK_SLOT;
}

int IsWideChar(uint32_t codePoint)
{
    return codePoint >= 128;
}

/* Shortens a copy that would pass the table's end; an offset beyond it leaves the destination
   unchanged. */
static void copyFrom(const uint8_t *table, uint32_t size, uint32_t offset, uint8_t *destination, uint32_t length)
{
    if (offset >= size)
        return;
    if (length > size - offset)
        length = size - offset;
    memcpy(destination, table + offset, length);
}

static void CopyGlyph6x8(uint32_t offset, uint8_t *destination, uint32_t length)
{
    copyFrom(g_font6x8Table, g_font6x8TableSize, offset, destination, length);
}

static void CopyGlyph6x12(uint32_t offset, uint8_t *destination, uint32_t length)
{
    copyFrom(g_font6x12Table, g_font6x12TableSize, offset, destination, length);
}

static void CopyGlyph8x16(uint32_t offset, uint8_t *destination, uint32_t length)
{
    copyFrom(g_font8x16Table, g_font8x16TableSize, offset, destination, length);
}

/* The wide width of 0 makes characters from 128 up invisible in this font: LcdDrawChar skips them
   and the pen stays where it is. Font6x12 behaves the same way. */
const LcdFont Font6x8 = { 6, 0, 8, 6, 6, 12, g_font6x8Table, &g_font6x8TableSize,
                          GlyphIndex, CopyGlyph6x8, FontDecodeChar, IsWideChar };
/* 12 rows need two bands of 8, hence 6 * 2 = 12 bytes per slot. */
const LcdFont Font6x12 = { 6, 0, 12, 12, 12, 24, g_font6x12Table, &g_font6x12TableSize,
                           GlyphIndex, CopyGlyph6x12, FontDecodeChar, IsWideChar };
const LcdFont Font8x16 = { 8, 16, 16, 16, 16, 32, g_font8x16Table, &g_font8x16TableSize,
                           GlyphIndex, CopyGlyph8x16, FontDecodeChar, IsWideChar };

/* Copies the glyph of a code point into the scratch; returns its advance. */
static int32_t prepareGlyph(const LcdContext *ctx, const LcdFont *font, uint32_t cp)
{
    int wide = font->isWide(cp);
    int32_t advance = wide ? font->wideWidth : font->narrowWidth;
    int slot = font->glyphIndex(cp);
    if (ctx->scratch != NULL && slot >= 0) {
        uint32_t offset = (uint32_t)slot * font->slotBytes;
        /* A wide glyph is read as two neighbouring slots in one piece: in Font8x16 slot 97 starts
           at byte 1552 and 32 bytes are taken. */
        uint32_t length = (wide ? 2u : 1u) * font->slotBytes;
        if (length > ctx->scratchSize)
            length = ctx->scratchSize;
        if (offset + length <= *font->tableSize)
            font->copyGlyph(offset, ctx->scratch, length);
    }
    return advance;
}

const char *LcdDrawChar(const LcdContext *ctx, const LcdFont *font, const char *text, LcdRect clip,
                        LcdOffset offset, int invert, int32_t *advance)
{
    uint32_t cp = 0;
    const char *next = font->decode(text, &cp);
    int32_t adv = prepareGlyph(ctx, font, cp);
    LcdImage image = { adv, font->height, ctx->scratch };
    /* A character without width is decoded and consumed but not drawn. */
    if (adv > 0)
        LcdDrawGlyph(ctx, clip, offset, &image, invert);
    if (advance)
        *advance = adv;
    return next;
}

/* A character that starts below limitX is drawn even if it ends beyond it, and the clip cuts it.
   There is no line handling: a newline gets the fallback glyph. */
void LcdDrawFontText(const LcdContext *ctx, const LcdFont *font, const char *text, LcdRect clip, int32_t dy,
                     int invert, int32_t limitX)
{
    if (text == NULL)
        return;
    int32_t pen = 0;
    while (*text != 0 && pen < limitX) {
        int32_t advance = 0;
        text = LcdDrawChar(ctx, font, text, clip, (LcdOffset){ pen, dy }, invert, &advance);
        pen += advance;
    }
}

/* Clears the rectangle, then writes the text with wrapping and returns the number of lines, or 0
   if nothing could be drawn. Lines below the rectangle are counted though not drawn, so the result
   can exceed what is visible. The caller's rectangle is changed when it starts left of or above
   the screen. */
int LcdDrawText(const LcdContext *ctx, const char *text, LcdRect *rect)
{
    if (text == NULL || rect == NULL || rect->x >= ctx->width)
        return 0;
    int32_t dx = 0, dy = 0;
    if (rect->x < 0) {
        /* x = -4 with w = 40 becomes x = 0 with w = 36, and dx = -4 keeps the text at its original
           place. The width has to be adjusted before x is zeroed. */
        rect->w += rect->x;
        dx = rect->x;
        rect->x = 0;
    }
    if (rect->y < 0) {
        rect->h += rect->y;
        dy = rect->y;
        rect->y = 0;
    }
    LcdDrawRect(ctx, rect->x, rect->y, rect->w, rect->h, 0, 0);
    const LcdFont *font = &Font6x12;
    int lines = 1;
    int32_t px = dx, py = dy;
    while (*text != 0) {
        uint32_t cp = 0;
        const char *next = font->decode(text, &cp);
        if (cp == 10) {
            px = dx;
            py += 12;
            ++lines;
            text = next;
            continue;
        }
        /* These widths and the line height of 12 repeat the values of Font6x12 and have to change
           along with the font. */
        int32_t advance = cp >= 128 ? 0 : 6;
        /* In a 20 pixel wide rectangle three characters end at 18; the fourth would end at 24 and
           moves to the next line. */
        if (rect->w < px + advance) {
            px = dx;
            py += 12;
            ++lines;
        }
        if (px + advance > 0 && py < rect->h)
            LcdDrawChar(ctx, font, text, *rect, (LcdOffset){ px, py }, 0, NULL);
        px += advance;
        text = next;
    }
    return lines;
}

/* The buffer must hold 12 bytes: a sign, up to ten digits and the terminator. Digits come out
   lowest first and are copied in reverse. */
void IntToText(int32_t value, char *out)
{
    char digits[12];
    int n = 0;
    /* Negating as unsigned also works for the smallest value, whose magnitude of 2147483648
       doesn't fit an int32_t. */
    uint32_t magnitude = value < 0 ? 0u - (uint32_t)value : (uint32_t)value;
    do {
        digits[n++] = (char)('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    int i = 0;
    if (value < 0)
        out[i++] = '-';
    while (n > 0)
        out[i++] = digits[--n];
    out[i] = 0;
}

/* Draws a frame with a square thumb inside. Bars too small for a thumb, or square ones, are
   skipped, and a position above the maximum is corrected in the structure itself. */
void ScrollBarDraw(const LcdContext *ctx, ScrollBar *bar)
{
    if (bar->w <= 2 || bar->h <= 2 || bar->w == bar->h)
        return;
    if (bar->position > bar->maximum)
        bar->position = bar->maximum;
    LcdDrawRect(ctx, bar->x, bar->y, bar->w, bar->h, 1, 0);
    int vertical = bar->orientation == 0;
    int32_t t = vertical ? bar->w : bar->h;
    int32_t length = vertical ? bar->h : bar->w;
    /* A vertical bar of 5 by 57 with position 5 of 10 gives (57 - 5) * 5 / 10 = 26. At the maximum
       the offset is 52 and the 3 pixel thumb ends just inside the frame. The 64-bit product
       prevents overflow for large positions. */
    int32_t offset = bar->maximum == 0 ? 0 : (int32_t)((int64_t)(length - t) * bar->position / bar->maximum);
    int32_t side = t - 2;
    int32_t tx = bar->x + 1 + (vertical ? 0 : offset);
    int32_t ty = bar->y + 1 + (vertical ? offset : 0);
    LcdDrawRect(ctx, tx, ty, side, side, 1, 1);
}

/* Stops at either end of the list, so a valid item never turns into NULL, unlike the stepping in
   MenuListSelect. */
static MenuItem *walk(MenuItem *item, int32_t steps)
{
    while (item != NULL && steps > 0) {
        if (item->next == NULL)
            break;
        item = item->next;
        --steps;
    }
    while (item != NULL && steps < 0) {
        if (item->previous == NULL)
            break;
        item = item->previous;
        ++steps;
    }
    return item;
}

/* Links the items in place and keeps pointers to them, so the caller's array must outlive the
   list. */
void MenuListInit(MenuList *list, LcdRect outer, MenuItem *items, int32_t count)
{
    memset(list, 0, sizeof(*list));
    list->outer = outer;
    MenuListPart *l = &list->list;
    l->inner = (LcdRect){ outer.x + 2, outer.y + 2, outer.w - 9, outer.h - 7 };
    l->font = &Font6x12;
    /* Rounds up to include a partly visible row; 14 is the font height plus 2. An outer height of
       64 leaves 57 inside: four full rows and 1 pixel of a fifth, so rows is 5. */
    l->rows = (outer.h - 8) / 14 + 1;
    l->count = count;
    for (int32_t i = 0; i < count; ++i) {
        items[i].previous = i > 0 ? &items[i - 1] : NULL;
        items[i].next = i + 1 < count ? &items[i + 1] : NULL;
    }
    if (count > 0) {
        l->first = &items[0];
        l->last = &items[count - 1];
        l->selected = &items[0];
        l->selectedIndex = 0;
        l->firstVisible = &items[0];
        l->firstVisibleIndex = 0;
        l->lastVisibleIndex = l->rows - 1;
        l->lastVisible = walk(&items[0], l->rows - 1);
    } else {
        l->selectedIndex = -1;
    }
    /* The maximum is the number of rows that can be scrolled. MenuListDraw works on the list part
       alone, so the bar's position is left to the caller. */
    list->bar = (ScrollBar){ outer.x + outer.w - 6, outer.y + 2, 5, outer.h - 7,
                             count > l->rows ? (uint32_t)(count - l->rows) : 0u, 0, 0 };
    list->barFont = &Font6x12;
}

/* Moves from the present selection by the index difference, so item and index must agree
   beforehand. Running off either end leaves no selection and index -1, and the next MenuListDraw
   then returns to the first item. */
void MenuListSelect(MenuListPart *list, int32_t index)
{
    MenuItem *item = list->selected;
    int32_t steps = index - list->selectedIndex;
    while (item != NULL && steps > 0) {
        item = item->next;
        --steps;
    }
    while (item != NULL && steps < 0) {
        item = item->previous;
        ++steps;
    }
    list->selected = item;
    list->selectedIndex = item != NULL ? index : -1;
}

/* Brings the selection into range, shifts the window just far enough to show it, then draws the
   visible rows from top to bottom. */
void MenuListDraw(const LcdContext *ctx, MenuListPart *l)
{
    const int32_t p = l->font->height + 2;
    /* Fewer items than rows don't cover the area, so it is cleared to remove what was drawn there
       before. */
    if (l->count < l->rows)
        LcdFillRect(ctx, l->inner.x, l->inner.y, l->inner.w, l->inner.h, 0);
    if (l->count < 1 || l->first == NULL)
        return;
    if (l->selectedIndex < 0) {
        l->selectedIndex = 0;
        l->selected = l->first;
    } else if (l->selectedIndex >= l->count) {
        l->selectedIndex = l->count - 1;
        l->selected = l->last;
    }
    if (l->selectedIndex < l->firstVisibleIndex) {
        l->firstVisibleIndex = l->selectedIndex;
        l->firstVisible = l->selected;
        l->lastVisibleIndex = l->selectedIndex + l->rows - 1;
        l->lastVisible = walk(l->selected, l->rows - 1);
    } else if (l->selectedIndex > l->lastVisibleIndex) {
        l->lastVisibleIndex = l->selectedIndex;
        l->lastVisible = l->selected;
        l->firstVisibleIndex = l->selectedIndex - l->rows + 1;
        l->firstVisible = walk(l->selected, -(l->rows - 1));
    }
    /* Decides whether the partial row is at the bottom (offset 0) or the top. For an inner height
       of 57 and rows of 14 the offset becomes (1 - 14) % 14 = -13, so the first row shows 1 pixel
       and four full rows follow. A selection in between keeps the previous offset, so the list
       doesn't jump. */
    if (l->selectedIndex == l->firstVisibleIndex)
        l->firstRowOffset = 0;
    else if (l->selectedIndex == l->lastVisibleIndex && l->rows > 1)
        l->firstRowOffset = (l->inner.h % p - p) % p;
    const int32_t off = l->firstRowOffset;
    int32_t y = l->inner.y;
    for (MenuItem *item = l->firstVisible; item != NULL; item = item->next) {
        int first = item == l->firstVisible;
        int last = item == l->lastVisible;
        int32_t h;
        if (first) {
            h = p + off;
            if (off == 0 && l->rows == 1)
                h = l->inner.h;
        } else if (last) {
            h = off != 0 ? p : (l->inner.h % p != 0 ? l->inner.h % p : p);
        } else {
            h = p;
        }
        int selected = item == l->selected;
        LcdDrawRect(ctx, l->inner.x, y, l->inner.w, h, selected, selected);
        const char *text = item->alternative ? item->alternative : item->text;
        /* The negative offset moves the first row's text up by the hidden part, so it is the top
           of the row that is cut. The extra 1 is the margin above the text. */
        if (text != NULL && h > 0)
            LcdDrawFontText(ctx, l->font, text, (LcdRect){ l->inner.x + 1, y, l->inner.w - 1, h },
                            first ? off + 1 : 1, selected, l->inner.w - 1);
        y += first ? p + off : p;
        if (last)
            break;
    }
}
