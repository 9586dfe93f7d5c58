#include "OutputWidget.h"

#include "foundation/CompileErrors.h"
#include "project/PouPosition.h"

#include <QMouseEvent>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>

namespace {
QString firstCapture(const QString &pattern, const QString &line)
{
    return QRegularExpression(pattern).match(line).captured(1);
}
} // namespace

OutputWidget::OutputWidget(QWidget *parent) : QTextEdit(parent) { setReadOnly(true); }

OutputWidget::~OutputWidget() = default;

void OutputWidget::resetTextColor()
{
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    QTextCharFormat format;
    format.setForeground(QBrush(Qt::black));
    cursor.mergeCharFormat(format);
    setTextCursor(cursor);
    setCurrentCharFormat(format);
}

void OutputWidget::myAppendText(const QString &text)
{
    resetTextColor();
    append(text);
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    repaint();
}

void OutputWidget::dimExistingText()
{
    if (toPlainText().isEmpty())
        return;
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::Start);
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    QTextCharFormat format;
    format.setForeground(QBrush(Qt::gray));
    cursor.mergeCharFormat(format);
}

void OutputWidget::openLine(QString line)
{
    if (!line.contains(QLatin1String("error:")) && !line.contains(QLatin1String("warning:")))
        return;
    if (line.contains(QLatin1String("plc.st"))) {
        const QString location = parseCompileErrorLine(line);
        if (!location.isEmpty() && compileErrorMap.contains(location))
            line = compileErrorMap.value(location);
    }
    const bool global = line.contains(QLatin1String("global[]"));
    const QString pou = firstCapture(QStringLiteral("pou\\[(.*?)\\]"), line);
    PouPosition position;
    bool ok = false;
    const int id = firstCapture(QStringLiteral("Id\\[(.*?)\\]"), line).toInt(&ok);
    if (ok && id >= 0) {
        position.kind = 1;
        position.elementId = id;
        position.inputName = firstCapture(QStringLiteral("IN\\[(.*?)\\]"), line);
    } else {
        const int network = firstCapture(QStringLiteral("network\\[(\\d+)\\]"), line).toInt(&ok);
        if (ok && network > 0) {
            position.kind = 2;
            position.network = network;
        }
    }
    const QString variable = firstCapture(QStringLiteral("var\\[(.*?)\\]"), line);
    if (!pou.isEmpty()) {
        position.variableName = variable;
        position.hasStLine = line.contains(QLatin1String("st:"));
        emit pouElementRequested(pou, position);
    } else if (global) {
        emit globalVariableRequested(variable);
    }
}

void OutputWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    QTextCursor cursor = cursorForPosition(event->pos());
    openLine(cursor.block().text());
    cursor.movePosition(QTextCursor::StartOfBlock);
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    setTextCursor(cursor);
    event->accept();
}
