// The order in which a CFC body's blocks and written variables are evaluated,
// derived from the drawing, with the lines that close a loop marked.
#pragma once

#include <QList>

class CfcElementWithLocalId;
class CfcLineElement;

// Marks the feedback lines and numbers every block, output and in-out variable.
void computeExecutionOrder(const QList<CfcElementWithLocalId *> &items, const QList<CfcLineElement *> &lines);
void clearExecutionOrder(const QList<CfcElementWithLocalId *> &items);
