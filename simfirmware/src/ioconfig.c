/*
 * Builds a table of the controller's own IO and its expansion modules from configuration nodes and
 * flash records, and uses it to move values between the host callbacks and the input and output
 * images. BuildIoConfiguration has to run first, because scans and writes take their channel
 * counts from the table. DiFilterTask debounces the local digital inputs into s_filteredBits,
 * which ScanInputs copies into the image, while module inputs come straight from the host.
 * WriteOutputs sends the output images out, and WriteStopValues first replaces them with stored
 * stop values. s_ioLock keeps rebuilds, scans and output writes apart.
 */
#include "ioconfig.h"

#include "confnode.h"
#include "flash.h"
#include "fwlog.h"
#include "host.h"
#include "memarea.h"
#include "osal.h"
#include "plccycle.h"

#include <pthread.h>
#include <string.h>

_Static_assert(sizeof(IoConfigEntry) == IO_ENTRY_SIZE, "IO entry layout");

IoConfigEntry g_ioConfig[IO_ENTRY_COUNT];
volatile uint32_t g_expansionCount;
/* Held while the table is rebuilt and during a whole scan or output write, so neither sees a
   half-built table. The input filter runs without it. */
static pthread_mutex_t s_ioLock = PTHREAD_MUTEX_INITIALIZER;

static struct
{
    /* Runs of equal samples per channel. Both state flags start at 0, so a channel has to earn its
       first state, on or off, with a full run. */
    uint8_t onCount[LOCAL_DI_MAX];
    uint8_t offCount[LOCAL_DI_MAX];
    uint8_t onState[LOCAL_DI_MAX];
    uint8_t offState[LOCAL_DI_MAX];
} s_filter;
/* Bit n is the debounced level of host channel n. Only DiFilterStep stores it, so readers can take
   the word without a lock. */
static volatile uint32_t s_filteredBits;
/* The local record of address 0 was taken: the host is told the CPU's counts. */
static int s_localApplied;

/* Local IO of each series: the counts of its default model and the most one of
   its models has (analog inputs, digital inputs, counters, analog outputs,
   digital outputs). The controller takes a local record up to the maximum.
   And the memory its models have for a program: program memory and data memory. */
typedef struct SeriesIo
{
    uint8_t defaults[5];
    uint8_t maximum[5];
    uint32_t programMemory, dataMemory;
} SeriesIo;

/* Indexed by the series digit minus 1; the last row also serves unknown models. Its maxima of 24
   inputs and 16 outputs equal LOCAL_DI_MAX and LOCAL_DO_MAX, so raising them means raising those
   limits too. */
static const SeriesIo s_seriesIo[3] = {
    { { 2, 8, 2, 0, 4 }, { 2, 8, 2, 0, 4 }, 64u * 1024u, 16u * 1024u },
    { { 4, 16, 4, 2, 12 }, { 4, 16, 4, 2, 12 }, 256u * 1024u, 64u * 1024u },
    { { 8, 8, 4, 4, 8 }, { 8, 24, 4, 4, 16 }, 512u * 1024u, 128u * 1024u },
};

/* Looks at no more than the first six characters, so a name without a terminator can be passed.
   The prefix test comes first and guarantees that model[5] lies within the text or on its
   terminator. */
static const SeriesIo *seriesOf(const char *model)
{
    /* "NOXA-2DE-16124": the digit after the family name; any other text is the default model's */
    if (strncmp(model, "NOXA-", 5) == 0 && model[5] >= '1' && model[5] <= '3')
        return &s_seriesIo[model[5] - '1'];
    return &s_seriesIo[2];
}

/* Works from the name now in entry 0, which a local flash record may have replaced after the model
   node was read. */
static const SeriesIo *controllerSeries(void)
{
    char model[sizeof g_ioConfig[0].name + 1];
    memcpy(model, g_ioConfig[0].name, sizeof g_ioConfig[0].name);
    model[sizeof g_ioConfig[0].name] = 0;
    return seriesOf(model);
}

uint32_t ControllerProgramMemory(void) { return controllerSeries()->programMemory; }
uint32_t ControllerDataMemory(void) { return controllerSeries()->dataMemory; }

/* Needs the model name in place already, and has to run before the flash records are loaded, since
   those overwrite only the channel slots they mention. */
static void applyCpuDefaults(IoConfigEntry *e)
{
    const SeriesIo *series = seriesOf(e->name);
    e->analogInputs = series->defaults[0];
    e->digitalInputs = series->defaults[1];
    e->counters = series->defaults[2];
    e->analogOutputs = series->defaults[3];
    e->digitalOutputs = series->defaults[4];
    e->pulseOutputs = 0;
    for (int i = 0; i < 8; ++i)
        e->ai[i] = (IoChannelRecord){ 8, 0, { 0, 0, 1000 } };
    for (int i = 0; i < 4; ++i)
        e->hsc[i] = (IoChannelRecord){ 17, 0, { 0, 0, 32000 } };
}

/* Compares five counts in the order of the series table. The pulse output count, the sixth in a
   record, is not part of the check. */
static int withinSeries(const IoConfigEntry *cpu, const uint8_t *counts)
{
    const SeriesIo *series = seriesOf(cpu->name);
    for (int i = 0; i < 5; ++i)
        if (counts[i] > series->maximum[i])
            return 0;
    return 1;
}

/* Reads records in address order and stops at the first without the marker, so modules must be
   stored without gaps. The caller clears the table, the expansion count and s_localApplied
   beforehand and sets entry 0's name. Returns CONF_INVALID only when record 0 has no marker; a
   local record over the limits is logged and still gives 0. */
int LoadLocalIoConfig(void)
{
    int result = 0;
    for (uint32_t address = 0; address < IO_ENTRY_COUNT; ++address) {
        uint8_t rec[FLASH_IO_RECORD_SIZE];
        /* If the read leaves the buffer untouched, the marker bytes give 0xFFFF and the record
           counts as absent. */
        memset(rec, 0xFF, sizeof(rec));
        FlashRead(rec, FLASH_IO_RECORDS + FLASH_IO_RECORD_SIZE * address, sizeof(rec));
        if ((uint16_t)(rec[78] | rec[79] << 8) != IO_RECORD_MARKER) {
            if (address == 0)
                result = CONF_INVALID;
            break;
        }
        IoConfigEntry *e = &g_ioConfig[address];
        /* The limits come from the name already in entry 0, as the record's own name is copied
           further down. A rejected local record leaves the CPU defaults standing, and the loop
           goes on to the modules. */
        if (address == 0 && !withinSeries(e, rec + 41)) {
            LogPrint(LOG_ERROR, "local io config info error ai[%d] di[%d] hsc[%d] ao[%d] do[%d] pwm[%d]\n", rec[41],
                     rec[42], rec[43], rec[44], rec[45], rec[46]);
            continue;
        }
        memcpy(e->name, rec + 1, 16);
        memcpy(e->name + 16, rec + 17, 16);
        memcpy(e->name + 32, rec + 33, 4);
        memcpy(&e->moduleId, rec + 37, 4);
        e->analogInputs = rec[41];
        e->digitalInputs = rec[42];
        e->counters = rec[43];
        e->analogOutputs = rec[44];
        e->digitalOutputs = rec[45];
        e->pulseOutputs = rec[46];
        /* Digital inputs and outputs (rec[42] and rec[45]) have no channel records, so they are
           left out of the sum. */
        uint32_t channels = (uint32_t)rec[41] + rec[43] + rec[44] + rec[46];
        /* Channel records are 25 bytes each from offset 80: the second occupies bytes 105 to 129.
           The size test drops any that would run past the buffer, whatever the counts say. */
        for (uint32_t c = 0; c < channels && 80 + 25 * (c + 1) <= sizeof(rec); ++c) {
            const uint8_t *r = rec + 80 + 25 * c;
            uint8_t group = r[0], channel = r[1];
            IoChannelRecord *slot = NULL;
            if (group == 1 && channel < 8)
                slot = &e->ai[channel];
            else if (group == 2 && channel < 4)
                slot = &e->hsc[channel];
            else if (group == 3 && channel < 4)
                slot = &e->group3[channel];
            else if (group == 4 && channel < 4)
                slot = &e->group4[channel];
            /* An unknown group or a channel number beyond its array is skipped, and the slot keeps
               its earlier value. */
            if (slot == NULL)
                continue;
            slot->mode = r[2];
            for (int k = 0; k < 3; ++k)
                slot->param[k] = (uint16_t)(r[3 + 2 * k] | r[4 + 2 * k] << 8);
        }
        /* Ends up as the address of the last record taken, which equals the number of modules
           because entry 0 is the CPU. */
        g_expansionCount = address;
        if (address == 0)
            s_localApplied = 1;
    }
    return result;
}

/* Order matters here: clear the table, set the model name, apply that model's defaults, then let
   flash records override them. The host hears about the result only after the lock is released. */
void BuildIoConfiguration(void)
{
    pthread_mutex_lock(&s_ioLock);
    uint8_t node11[308];
    if (ConfReadNode(CONF_NODE_RUN_CONTROL, node11, sizeof(node11)) != CONF_OK)
        memset(node11, 0, sizeof(node11));
    /* 308 bytes: 4 leading bytes, 240 digital stop values and 32 analog ones of 2 bytes. If the
       node can't be read they are all zero. */
    memcpy(g_runControl, node11, sizeof(node11));

    memset(g_ioConfig, 0, sizeof(g_ioConfig));
    g_expansionCount = 0;
    s_localApplied = 0;
    uint8_t node10[60];
    if (ConfReadNode(CONF_NODE_MODEL, node10, sizeof(node10)) == CONF_OK)
        memcpy(g_ioConfig[0].name, node10, 36);
    else
        strcpy(g_ioConfig[0].name, DEFAULT_MODEL_TEXT);
    applyCpuDefaults(&g_ioConfig[0]);
    LoadLocalIoConfig();
    /* Names are copied as 36 raw bytes, so the terminator is forced here at the cost of the last
       character. */
    for (uint32_t i = 0; i <= g_expansionCount; ++i)
        g_ioConfig[i].name[35] = 0;
    uint32_t count = g_expansionCount;
    const int localApplied = s_localApplied;
    pthread_mutex_unlock(&s_ioLock);

    /* Entry 0 is reported only when its flash record was accepted, not when it holds mere
       defaults. */
    if (localApplied && g_host.reportExpansionModule)
        g_host.reportExpansionModule(0, g_ioConfig[0].moduleId, &g_ioConfig[0]);
    for (uint32_t pos = 1; pos <= count; ++pos) {
        LogPrint(LOG_NOTICE, "m[%d].Id[%d]\n", (int)pos, (int)(g_ioConfig[pos].moduleId & 0xFF));
        if (g_host.reportExpansionModule)
            g_host.reportExpansionModule((int)pos, g_ioConfig[pos].moduleId, &g_ioConfig[pos]);
    }
    /* Positions without a module are reported with id 0 and no entry, which clears what an earlier
       build announced. With two modules these are positions 3 to 8. */
    for (uint32_t pos = count + 1; pos <= 8; ++pos)
        if (g_host.reportExpansionModule)
            g_host.reportExpansionModule((int)pos, 0, NULL);
}

static uint8_t channelMode(uint32_t channel)
{
    /* the mode byte of channel n sits at 46 + 8n of the whole table */
    uint32_t offset = 46 + 8 * channel;
    if (offset >= sizeof(g_ioConfig))
        return 0;
    return ((const uint8_t *)g_ioConfig)[offset];
}

static uint32_t localDigitalInputs(void)
{
    uint32_t n = g_ioConfig[0].digitalInputs;
    return n > LOCAL_DI_MAX ? LOCAL_DI_MAX : n;
}

static uint32_t localDigitalOutputs(void)
{
    uint32_t n = g_ioConfig[0].digitalOutputs;
    return n > LOCAL_DO_MAX ? LOCAL_DO_MAX : n;
}

static uint32_t expansionSum(int digitalOutputs)
{
    uint32_t n = 0;
    for (uint32_t i = 1; i <= g_expansionCount && i < IO_ENTRY_COUNT; ++i)
        n += digitalOutputs ? g_ioConfig[i].digitalOutputs : g_ioConfig[i].digitalInputs;
    return n;
}

/* Fills the input images in one pass under the lock. A missing host callback yields 0 for its
   values instead of leaving old ones. */
void ScanInputs(void)
{
    pthread_mutex_lock(&s_ioLock);
    for (int ch = 0; ch < 8; ++ch) {
        /* A channel in mode 3 is read through the digital callback, and its level goes into the
           analog image. */
        if (channelMode((uint32_t)ch) == 3)
            g_inAnalog[ch] = g_host.readDigitalInput ? (int16_t)g_host.readDigitalInput(ch) : 0;
        else
            g_inAnalog[ch] = g_host.readAnalogInput ? g_host.readAnalogInput(ch) : 0;
    }
    /* The local inputs first, then the modules' from the next byte: one host channel per byte. */
    const uint32_t localDi = localDigitalInputs();
    uint32_t bits = s_filteredBits;
    for (uint32_t i = 0; i < localDi; ++i)
        g_inDigital[i] = (uint8_t)((bits >> i) & 1u);
    for (int n = 0; n < 4; ++n) {
        /* Reset before reading, so the value stored in this scan is one taken after the reset. */
        if (g_mCounterReset[n] && g_host.resetCounter)
            g_host.resetCounter(n);
        g_mCounters[n] = g_host.readCounter ? g_host.readCounter(n) : 0;
        uint32_t size;
        uint32_t *m16 = (uint32_t *)MemBlock(AREA_M, 16, &size);
        m16[n] = 0;
    }
    uint16_t keys = g_host.readKeys ? g_host.readKeys() : 0;
    for (int k = 0; k < 10; ++k)
        g_mKeys[k] = (uint8_t)((keys >> k) & 1u);
    for (int ch = 8; ch < 72; ++ch) {
        if (channelMode((uint32_t)ch) == 3)
            g_inAnalog[ch] = g_host.readDigitalInput ? (int16_t)g_host.readDigitalInput(ch) : 0;
        else
            g_inAnalog[ch] = g_host.readAnalogInput ? g_host.readAnalogInput(ch) : 0;
    }
    /* With 8 local inputs and modules of 16 and 8, n is 24 and fills bytes 8 to 31 from host
       channels 8 to 31. The cap keeps a large sum inside the image. */
    uint32_t n = expansionSum(0);
    if (n > sizeof(g_inDigital) - localDi)
        n = (uint32_t)sizeof(g_inDigital) - localDi;
    for (uint32_t i = 0; i < n; ++i)
        g_inDigital[localDi + i]
            = g_host.readDigitalInput ? (uint8_t)(g_host.readDigitalInput((int)(localDi + i)) & 1u) : 0;
    pthread_mutex_unlock(&s_ioLock);
}

/* Bit i of the packed array goes to host channel localDo + i: with 8 local outputs, bit 10 is bit
   2 of bits[1] and drives channel 18. Takes no lock itself; WriteOutputs calls it with s_ioLock
   held. */
void WriteExpansionOutputs(const uint8_t bits[30])
{
    const uint32_t localDo = localDigitalOutputs();
    uint32_t n = expansionSum(1);
    /* 30 bytes hold 240 bits, and the channel numbers end below 240 as well. */
    if (n > 240 - localDo)
        n = 240 - localDo;
    for (uint32_t i = 0; i < n; ++i)
        if (g_host.writeDigitalOutput)
            g_host.writeDigitalOutput((int)(localDo + i), (uint8_t)((bits[i / 8] >> (i % 8)) & 1u));
}

/* Local outputs pass their whole image byte to the host, whereas expansion outputs are reduced to
   bit 0 and packed first. */
void WriteOutputs(void)
{
    pthread_mutex_lock(&s_ioLock);
    for (int i = 0; i < 4; ++i)
        if (g_host.writeAnalogOutput)
            g_host.writeAnalogOutput(i, g_outAnalog[i]);
    const uint32_t localDo = localDigitalOutputs();
    for (uint32_t i = 0; i < localDo; ++i)
        if (g_host.writeDigitalOutput)
            g_host.writeDigitalOutput((int)i, g_outDigital[i]);
    for (int i = 4; i < 32; ++i)
        if (g_host.writeAnalogOutput)
            g_host.writeAnalogOutput(i, g_outAnalog[i]);
    uint8_t bits[30];
    memset(bits, 0, sizeof(bits));
    /* the bytes after the local outputs: the expansion outputs */
    for (uint32_t i = 0; localDo + i < sizeof(g_outDigital); ++i)
        if (g_outDigital[localDo + i] & 1u)
            bits[i / 8] |= (uint8_t)(1u << (i % 8));
    WriteExpansionOutputs(bits);
    pthread_mutex_unlock(&s_ioLock);
}

/* Overwrites the output images, so the stop values stay there until something else writes them.
   WriteOutputs takes s_ioLock, so the caller must not hold it. */
void WriteStopValues(void)
{
    memcpy(g_outDigital, g_runControl + 4, 240);
    for (int i = 0; i < 32; ++i)
        g_outAnalog[i] = (uint16_t)(g_runControl[244 + 2 * i] | g_runControl[245 + 2 * i] << 8);
    WriteOutputs();
}

/* A channel changes state after 12 equal samples in a row; 11 on samples followed by one off
   sample start again from 0. At one step per millisecond that is about 12 ms. */
void DiFilterStep(void)
{
    uint32_t bits = s_filteredBits;
    /* every channel a local input can be; the scan takes as many as the CPU has */
    for (int n = 0; n < LOCAL_DI_MAX; ++n) {
        int on = g_host.readDigitalInput ? g_host.readDigitalInput(n) != 0 : 0;
        if (on) {
            s_filter.offCount[n] = 0;
            /* The state flag is tested first, so counting stops once the state is reached and the
               8-bit counter can't wrap. */
            if (!s_filter.onState[n] && ++s_filter.onCount[n] >= DI_FILTER_THRESHOLD) {
                s_filter.onState[n] = 1;
                s_filter.offState[n] = 0;
                bits |= 1u << n;
            }
        } else {
            s_filter.onCount[n] = 0;
            if (!s_filter.offState[n] && ++s_filter.offCount[n] >= DI_FILTER_THRESHOLD) {
                s_filter.offState[n] = 1;
                s_filter.onState[n] = 0;
                bits &= ~(1u << n);
            }
        }
    }
    /* Stored once at the end, so a scan sees either all changes of a step or none. */
    s_filteredBits = bits;
}

/* Covers all 24 possible channels, including those beyond the CPU's actual input count. */
uint32_t DiFilteredBits(void)
{
    return s_filteredBits;
}

void DiFilterTask(void *argument)
{
    (void)argument;
    for (;;) {
        DiFilterStep();
        osDelay(1);
    }
}
