/*
 * Declares the context of a piecewise SHA-256 and its calls: init, any number of updates, then
 * final.
 */
#ifndef KORDASIM_SHA256_H
#define KORDASIM_SHA256_H

#include <stddef.h>
#include <stdint.h>

typedef struct Sha256
{
    uint32_t state[8];
    uint64_t bitLength;
    uint8_t block[64];
    size_t used;
} Sha256;

void Sha256Init(Sha256 *ctx);
void Sha256Update(Sha256 *ctx, const void *data, size_t length);
void Sha256Final(Sha256 *ctx, uint8_t digest[32]);

#endif
