#ifndef KORDASIM_H
#define KORDASIM_H

#ifdef __cplusplus
extern "C" {
#endif

/* Library entry: argument 0 is the host's callback table, argument 1 the data
   folder. Returns when the host asks the firmware to stop. */
int main(void *hostCallbacks, const char *dataFolder);

#ifdef __cplusplus
}
#endif

#endif
