/* C types of the POUs of plc.st, as the IEC compiler writes them. */
#ifndef POUS_H
#define POUS_H

#include "iec_types.h"

typedef struct {
    __IEC_BOOL_p IN;
    __IEC_TIME_p PT;
    __IEC_BOOL_p Q;
    __IEC_TIME_p ET;
    __IEC_TIME_t START;
} TON;

typedef struct {
    IEC_INT table[2];
} __ARRAY_0_1_OF_INT;

typedef struct {
    __ARRAY_0_1_OF_INT value;
    IEC_BOOL flags;
} __IEC___ARRAY_0_1_OF_INT_t;

typedef struct {
    __IEC_BOOL_p START;
    __IEC_BOOL_p DONE;
    __IEC_INT_t CNT;
    TON T1;
    __IEC_BOOL_p LAMP;
    __IEC___ARRAY_0_1_OF_INT_t ARR;
    __IEC_REAL_t LEVEL;
    __IEC_STRING_t NAME;
    __IEC_DINT_t TOTAL;
    __IEC_REAL_p G;
} MAIN;

#endif
