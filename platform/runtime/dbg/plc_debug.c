/* Debug and retain tables of the user program.
 * Tabwright fills the four placeholders; a percent sign of the C text is
 * written twice here. The firmware reaches the tables through InitIecPro,
 * which libquelt holds. */
#include "iec_types.h"
#include "POUS.h"
#include "quelt.h"

/* Type codes: code = form * 20 + base type. The _P_ forms point at a cell
 * holding the value's address (inputs, externals), the _O_ forms likewise
 * (outputs, located variables). */
enum {
    REAL_ENUM = 0, LREAL_ENUM = 1, SINT_ENUM = 2, INT_ENUM = 3, DINT_ENUM = 4,
    LINT_ENUM = 5, USINT_ENUM = 6, UINT_ENUM = 7, UDINT_ENUM = 8, ULINT_ENUM = 9,
    TIME_ENUM = 10, BYTE_ENUM = 11, WORD_ENUM = 12, DWORD_ENUM = 13, LWORD_ENUM = 14,
    BOOL_ENUM = 15, STRING_ENUM = 16, DATE_ENUM = 17, TOD_ENUM = 18, DT_ENUM = 19,

    REAL_P_ENUM = 20, LREAL_P_ENUM = 21, SINT_P_ENUM = 22, INT_P_ENUM = 23, DINT_P_ENUM = 24,
    LINT_P_ENUM = 25, USINT_P_ENUM = 26, UINT_P_ENUM = 27, UDINT_P_ENUM = 28, ULINT_P_ENUM = 29,
    TIME_P_ENUM = 30, BYTE_P_ENUM = 31, WORD_P_ENUM = 32, DWORD_P_ENUM = 33, LWORD_P_ENUM = 34,
    BOOL_P_ENUM = 35, STRING_P_ENUM = 36, DATE_P_ENUM = 37, TOD_P_ENUM = 38, DT_P_ENUM = 39,

    REAL_O_ENUM = 40, LREAL_O_ENUM = 41, SINT_O_ENUM = 42, INT_O_ENUM = 43, DINT_O_ENUM = 44,
    LINT_O_ENUM = 45, USINT_O_ENUM = 46, UINT_O_ENUM = 47, UDINT_O_ENUM = 48, ULINT_O_ENUM = 49,
    TIME_O_ENUM = 50, BYTE_O_ENUM = 51, WORD_O_ENUM = 52, DWORD_O_ENUM = 53, LWORD_O_ENUM = 54,
    BOOL_O_ENUM = 55, STRING_O_ENUM = 56, DATE_O_ENUM = 57, TOD_O_ENUM = 58, DT_O_ENUM = 59,

    /* Sequential-chart types have no code the firmware reads. */
    STEP_ENUM = 60, STEP_P_ENUM = 61, STEP_O_ENUM = 62,
    TRANSITION_ENUM = 63, TRANSITION_P_ENUM = 64, TRANSITION_O_ENUM = 65,
    ACTION_ENUM = 66, ACTION_P_ENUM = 67, ACTION_O_ENUM = 68
};

/* Program instances */
%(programs_declarations)s

/* Variables */
%(extern_variables_declarations)s

/* The leading entry keeps both lists valid C when a program has none; the
 * tables handed out start behind it. */
static DebugVarDescriptor plc_var_store[] = {
    {0, 0},
%(variable_decl_array)s
};

static uint32_t plc_retain_store[] = {
    0,
%(retain_vardsc_index_array)s
};

#define PLC_VAR_COUNT ((uint32_t)(sizeof plc_var_store / sizeof plc_var_store[0] - 1u))
#define PLC_RETAIN_COUNT ((uint32_t)(sizeof plc_retain_store / sizeof plc_retain_store[0] - 1u))

/* What InitIecPro, compiled into libquelt, hands to the firmware. */
const QueltProgramTables quelt_program_tables = {
    &plc_var_store[1],
    PLC_VAR_COUNT,
    &plc_retain_store[1],
    PLC_RETAIN_COUNT,
};

#if defined(__arm__)
__attribute__((section(".quelt_header"), used)) const QueltProgramHeader quelt_program_header = {
    QUELT_HEADER_MAGIC,
    QUELT_HEADER_VERSION,
    InitIecPro,
    __quelt_data_load,
    __quelt_data_start,
    __quelt_data_end,
    __quelt_bss_start,
    __quelt_bss_end,
    __quelt_image_end,
    &plc_var_store[1],
    PLC_VAR_COUNT,
    &plc_retain_store[1],
    PLC_RETAIN_COUNT,
};
#endif
