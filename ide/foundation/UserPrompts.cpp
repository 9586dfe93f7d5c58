/*
 * Turns the pointer an owner handed down into a reference, or aborts.
 */
#include "UserPrompts.h"

#include <QtGlobal>

UserPrompts &handedPrompts(UserPrompts *prompts, const char *owner)
{
    if (!prompts)
        qFatal("%s asks its user, but its owner handed it no prompts", owner);
    return *prompts;
}
