#include "OutputWidget.h"

#include "foundation/CompileErrors.h"
#include "project/PouPosition.h"

#include <QMouseEvent>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTimer>

namespace {
QString firstCapture(const QString &pattern, const QString &line)
{
    return QRegularExpression(pattern).match(line).captured(1);
}
} // namespace

// A window that lays out a line in a few microseconds must not draw itself for each:
// while lines pour in, it draws at most this often.
constexpr int paintIntervalMs = 50;

OutputWidget::OutputWidget(QWidget *parent) : QTextEdit(parent)
{
    setReadOnly(true);
    // Nobody undoes a log: the undo history would keep every line a second time.
    document()->setUndoRedoEnabled(false);
    // Log lines need no kerning or ligatures; shaping is a good part of laying out thousands.
    QFont plain = font();
    plain.setStyleStrategy(QFont::PreferNoShaping);
    setFont(plain);
    m_undimmed = QTextCursor(document());
    // Text added where the dimmed part ends is not dimmed yet.
    m_undimmed.setKeepPositionOnInsert(true);
    m_paintLater.setSingleShot(true);
    connect(&m_paintLater, &QTimer::timeout, this, &OutputWidget::paintNow);
}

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

void OutputWidget::myAppendText(const QString &text) { appendLines(QStringList(text)); }

void OutputWidget::appendLines(const QStringList &lines)
{
    if (lines.isEmpty())
        return;
    applyDim();
    resetTextColor();
    // What the view's own append does for one line, for all of them in one edit.
    const QTextCursor view = textCursor();
    const QTextCharFormat charFormat = view.charFormat();
    const QTextBlockFormat blockFormat = view.blockFormat();
    QTextDocument *doc = document();
    QTextCursor end(doc);
    end.beginEditBlock();
    end.movePosition(QTextCursor::End);
    // A run of plain lines goes in as one text, a paragraph break between them: the
    // document makes the same paragraphs as an insert a line would, with fewer cursor
    // operations. The break before a run takes the view's block format, as each line's does.
    QString plain;
    bool inRun = false;
    const auto flushPlain = [&] {
        if (!plain.isEmpty())
            end.insertText(plain, charFormat);
        plain.clear();
        inRun = false;
    };
    // As the view's append: a line into the empty document takes its first paragraph.
    bool empty = doc->isEmpty();
    for (const QString &line : lines) {
        const bool rich = Qt::mightBeRichText(line);
        if (rich)
            flushPlain();
        if (empty)
            end.setCharFormat(charFormat);
        else if (inRun)
            plain += QChar::ParagraphSeparator;
        else
            end.insertBlock(blockFormat, charFormat);
        if (rich) {
            end.insertHtml(line);
            empty = doc->isEmpty();
        } else {
            plain += line;
            inRun = true;
            empty = empty && line.isEmpty();
        }
    }
    flushPlain();
    end.endEditBlock();
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    // Drawn now when it has not been for a while, so that lines show while the GUI is busy;
    // else once the interval is up, not again for every read the event loop brings meanwhile.
    const qint64 since = m_painted.isValid() ? m_painted.elapsed() : paintIntervalMs;
    if (since >= paintIntervalMs) {
        paintNow();
    } else if (!m_paintLater.isActive()) {
        viewport()->setUpdatesEnabled(false);
        m_paintLater.start(int(paintIntervalMs - since));
    }
}

void OutputWidget::paintNow()
{
    m_paintLater.stop();
    viewport()->setUpdatesEnabled(true);
    repaint();
    m_painted.start();
}

void OutputWidget::dimExistingText()
{
    if (document()->isEmpty())
        return;
    // Dimmed when the window next gets to it, while the run that asked for it goes on: every
    // dimmed line is laid out again. The text of now is dimmed, whatever comes meanwhile.
    m_dimEnd = QTextCursor(document());
    m_dimEnd.movePosition(QTextCursor::End);
    m_dimEnd.setKeepPositionOnInsert(true);
    if (!m_dimPending) {
        m_dimPending = true;
        QTimer::singleShot(0, this, &OutputWidget::applyDim);
    }
}

void OutputWidget::applyDim()
{
    if (!m_dimPending)
        return;
    m_dimPending = false;
    // The text dimmed before stays grey: only what came since is dimmed.
    QTextCursor cursor = m_undimmed;
    cursor.clearSelection();
    cursor.setPosition(m_dimEnd.position(), QTextCursor::KeepAnchor);
    QTextCharFormat format;
    format.setForeground(QBrush(Qt::gray));
    {
        // A colour moves no word: the highlighter need not go over the lines again, its
        // marks stay with each line's layout. Those who follow the text still hear of it.
        const QSignalBlocker quiet(document());
        cursor.mergeCharFormat(format);
    }
    emit document()->contentsChanged();
    m_undimmed.setPosition(m_dimEnd.position());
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
