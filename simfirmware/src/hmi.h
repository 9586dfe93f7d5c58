#ifndef KORDASIM_HMI_H
#define KORDASIM_HMI_H

#include <stdint.h>

#define HMI_EVENT_RUNSTATE 0x800u
#define HMI_EVENT_TRANSFER 0x400u
#define HMI_EVENT_KEY 0x1000u
#define HMI_EVENT_ONLINE 0x4000u

/* Sets event flags and wakes the HMI task (when it exists). */
void HmiSetEvent(uint32_t flags);
/* Takes and clears the pending event flags. */
uint32_t HmiTakeEvents(void);
/* Asks the HMI to show a page (the program's puPage service). */
int HmiRequestPage(uint32_t page);
void HmiShowPage(uint32_t pageId);
void HmiTask(void *argument);

#endif
