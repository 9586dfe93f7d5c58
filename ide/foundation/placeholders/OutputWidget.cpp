/*
 * A read-only log that appends black text and keeps its end in view.
 */
#include "OutputWidget.h"

#include <QScrollBar>

OutputWidget::OutputWidget(QWidget *parent) : QTextEdit(parent) { setReadOnly(true); }

void OutputWidget::myAppendText(const QString &text)
{
    setTextColor(Qt::black);
    append(text);
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    // Paints at once, so the line shows even while the caller keeps the event loop waiting.
    repaint();
}
