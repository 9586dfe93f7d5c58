/*
 * A plain widget that so far only passes its parent on.
 */
#include "WatchWindowWidget.h"

WatchWindowWidget::WatchWindowWidget(QWidget *parent) : QWidget(parent) { }
