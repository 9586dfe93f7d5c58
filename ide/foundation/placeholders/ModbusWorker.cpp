/*
 * Holds the link's kind and state in atomics for readers on other threads.
 */
#include "ModbusWorker.h"

ModbusWorker::ModbusWorker() : QObject(nullptr) { }

void ModbusWorker::setLink(bool tcp, int state)
{
    tcpLink.store(tcp);
    // exchange returns the old state, so setting the same state again emits nothing.
    if (linkState.exchange(state) != state)
        emit myStateChanged(state);
}
