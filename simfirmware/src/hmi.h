#ifndef KORDASIM_HMI_H
#define KORDASIM_HMI_H

#include <stdint.h>

/* Event flags other threads raise for the HMI task. */
#define HMI_EVENT_TRANSFER 0x400u      /* show the progress page */
#define HMI_EVENT_RUNSTATE 0x800u      /* run state changed */
#define HMI_EVENT_KEY 0x1000u          /* a key changed */
#define HMI_EVENT_ONLINE 0x4000u       /* show the display and LED test */
#define HMI_EVENT_REDRAW 0x8000u       /* custom pages: redraw after a page change */
#define HMI_EVENT_PAGE_REQUEST 0x10000u /* custom pages: the program asked for a page */
#define HMI_EVENT_HOME 0x20000u        /* show the home page (online command) */

/* Sets event flags and wakes the HMI task (when it exists). */
void HmiSetEvent(uint32_t flags);
/* Takes and clears the pending event flags. */
uint32_t HmiTakeEvents(void);
/* The program's puPage service: 0 posted or nothing, 1 already shown, 2 no such page. */
int HmiRequestPage(uint32_t page);
void HmiTask(void *argument);

#endif
