/* IEC 61131-3 elementary types as the code that iec2c writes stores them.
 *
 * Every variable of a compiled program is a C object of one of two forms:
 *   __IEC_<T>_t  value form:   { value; flags }       the object begins with its value
 *   __IEC_<T>_p  pointer form: { value*; flags; fvalue }  the object begins with the
 *                address of its value; fvalue is the storage used when the
 *                variable is not bound elsewhere (inputs and outputs of POUs)
 *
 * Stored layouts: BOOL 1 byte (0 FALSE, other TRUE), TIME and TOD 32-bit
 * milliseconds, DATE and DT 32-bit seconds since 1970-01-01, STRING 127 bytes
 * (length byte, 126 characters).
 *
 * Which form a variable has follows its vartype in VARIABLES.csv:
 *   VAR            value form   (locals of programs and FBs, globals)
 *   IN, OUT        pointer form (VAR_INPUT, VAR_OUTPUT, VAR_IN_OUT of programs and FBs)
 *   EXT            pointer form (VAR_EXTERNAL, points at the global)
 *   MEM            pointer form (located variables AT %I/%Q/%M, points into the area)
 *   FB             the FB's own struct type, named as in the type column
 *   ARRAY          an array or structure variable inside an instance; its
 *                  elements and members follow as lines of their own
 *
 * Example. For
 *
 *   PROGRAM main
 *     VAR_INPUT start : BOOL; END_VAR
 *     VAR cnt : INT; t1 : TON; lamp AT %QX0.1 : BOOL; END_VAR
 *     VAR RETAIN total : DINT; END_VAR
 *     ...
 *   END_PROGRAM
 *   CONFIGURATION Config0
 *     VAR_GLOBAL g : REAL; END_VAR
 *     RESOURCE Res0 ON PLC
 *       TASK cyc(INTERVAL := T#10ms, PRIORITY := 1);
 *       PROGRAM instance0 WITH cyc : main;
 *     END_RESOURCE
 *   END_CONFIGURATION
 *
 * iec2c writes into the build folder "POUS.h" (the C types of every POU and
 * derived type; Res0.c includes it before the C library headers, and
 * plc_debugger.c includes it too), and "Res0.c" holding roughly
 *
 *   typedef struct {                 (in POUS.h; a function block also
 *                                     begins with __IEC_BOOL_p EN, ENO)
 *       __IEC_BOOL_p START;
 *       __IEC_INT_t  CNT;
 *       TON          T1;
 *       __IEC_BOOL_p LAMP;
 *       __IEC_DINT_t TOTAL;
 *   } MAIN;
 *   __IEC_REAL_t CONFIG0__G;         configuration global: CONFIG0__<NAME>
 *                                    resource global:      RES0__<NAME>
 *   MAIN RES0__INSTANCE0;            program instance:     RES0__<INSTANCE>
 *   void MAIN_body__(MAIN *data__);
 *   static void RES0__task_CYC(void) { MAIN_body__(&RES0__INSTANCE0); }
 *   const IEC_TASK_DESC __iec_tasks[] = { { 0, 10, 1, RES0__task_CYC, 0, "CYC" } };
 *   const unsigned __iec_task_count = 1;
 *   void config_init__(void) { ... initial values, binds located variables ... }
 *
 * and "VARIABLES.csv":
 *
 *   // Programs
 *   0;CONFIG0.RES0.INSTANCE0;MAIN;
 *
 *   // Variables
 *   0;VAR;CONFIG0.G;CONFIG0.G;REAL;;0
 *   1;IN;CONFIG0.RES0.INSTANCE0.START;CONFIG0.RES0.INSTANCE0.START;BOOL;;0
 *   2;VAR;CONFIG0.RES0.INSTANCE0.CNT;CONFIG0.RES0.INSTANCE0.CNT;INT;;0
 *   3;FB;CONFIG0.RES0.INSTANCE0.T1;CONFIG0.RES0.INSTANCE0.T1;TON;;0
 *   4;IN;CONFIG0.RES0.INSTANCE0.T1.EN;CONFIG0.RES0.INSTANCE0.T1.EN;BOOL;;0
 *   5;OUT;CONFIG0.RES0.INSTANCE0.T1.ENO;CONFIG0.RES0.INSTANCE0.T1.ENO;BOOL;;0
 *   6;IN;CONFIG0.RES0.INSTANCE0.T1.IN;CONFIG0.RES0.INSTANCE0.T1.IN;BOOL;;0
 *   7;IN;CONFIG0.RES0.INSTANCE0.T1.PT;CONFIG0.RES0.INSTANCE0.T1.PT;TIME;;0
 *   8;OUT;CONFIG0.RES0.INSTANCE0.T1.Q;CONFIG0.RES0.INSTANCE0.T1.Q;BOOL;;0
 *   9;OUT;CONFIG0.RES0.INSTANCE0.T1.ET;CONFIG0.RES0.INSTANCE0.T1.ET;TIME;;0
 *   ...  (the FB's internal variables, vartype VAR)
 *   12;MEM;CONFIG0.RES0.INSTANCE0.LAMP;CONFIG0.RES0.INSTANCE0.LAMP;BOOL;;0
 *   13;VAR;CONFIG0.RES0.INSTANCE0.TOTAL;CONFIG0.RES0.INSTANCE0.TOTAL;DINT;;1
 *
 *   // Ticktime
 *   10000000
 *
 * Array elements appear as lines of their own, with the IEC path A[1] and the
 * C path A.value.table[0]; structure members as S.X and S.value.X. Global
 * structured variables get a line of vartype FB (their C type in the type
 * column) before their elements, so their C paths rewrite to CONFIG0__A.x.
 * The Ticktime section holds the common tick in nanoseconds.
 */
#ifndef __IEC_TYPES_H
#define __IEC_TYPES_H

#include <stdint.h>

typedef uint8_t  IEC_BOOL;
typedef int8_t   IEC_SINT;
typedef int16_t  IEC_INT;
typedef int32_t  IEC_DINT;
typedef int64_t  IEC_LINT;
typedef uint8_t  IEC_USINT;
typedef uint16_t IEC_UINT;
typedef uint32_t IEC_UDINT;
typedef uint64_t IEC_ULINT;
typedef uint8_t  IEC_BYTE;
typedef uint16_t IEC_WORD;
typedef uint32_t IEC_DWORD;
typedef uint64_t IEC_LWORD;
typedef float    IEC_REAL;
typedef double   IEC_LREAL;
typedef int32_t  IEC_TIME;   /* milliseconds */
typedef uint32_t IEC_TOD;    /* milliseconds since midnight */
typedef uint32_t IEC_DATE;   /* seconds since 1970-01-01, whole days */
typedef uint32_t IEC_DT;     /* seconds since 1970-01-01 */

#define __IEC_STR_MAX 126
typedef struct {
    uint8_t len;
    char body[__IEC_STR_MAX];
} IEC_STRING;

/* flags byte of both forms */
#define __IEC_RETAIN_FLAG 0x01
#define __IEC_FORCE_FLAG  0x02

#define __IEC_DECLARE_FORMS(T)                                                                     \
    typedef struct {                                                                               \
        IEC_##T value;                                                                             \
        IEC_BOOL flags;                                                                            \
    } __IEC_##T##_t;                                                                               \
    typedef struct {                                                                               \
        IEC_##T *value;                                                                            \
        IEC_BOOL flags;                                                                            \
        IEC_##T fvalue;                                                                            \
    } __IEC_##T##_p;

__IEC_DECLARE_FORMS(BOOL)
__IEC_DECLARE_FORMS(SINT)
__IEC_DECLARE_FORMS(INT)
__IEC_DECLARE_FORMS(DINT)
__IEC_DECLARE_FORMS(LINT)
__IEC_DECLARE_FORMS(USINT)
__IEC_DECLARE_FORMS(UINT)
__IEC_DECLARE_FORMS(UDINT)
__IEC_DECLARE_FORMS(ULINT)
__IEC_DECLARE_FORMS(BYTE)
__IEC_DECLARE_FORMS(WORD)
__IEC_DECLARE_FORMS(DWORD)
__IEC_DECLARE_FORMS(LWORD)
__IEC_DECLARE_FORMS(REAL)
__IEC_DECLARE_FORMS(LREAL)
__IEC_DECLARE_FORMS(TIME)
__IEC_DECLARE_FORMS(TOD)
__IEC_DECLARE_FORMS(DATE)
__IEC_DECLARE_FORMS(DT)
__IEC_DECLARE_FORMS(STRING)

#endif
