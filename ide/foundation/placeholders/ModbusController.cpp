/*
 * Keeps the worker pointer it is given, without owning it.
 */
#include "ModbusController.h"

ModbusController::ModbusController(ModbusWorker *worker, QObject *parent) : QObject(parent), boundWorker(worker) { }
