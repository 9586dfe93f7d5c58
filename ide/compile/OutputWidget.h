// The IDE's one output window: build steps, transfer messages, the simulator's
// command line. Old output is dimmed when a new run starts; a double click on
// an error or warning line opens the program element the message names.
#pragma once

#include <QElapsedTimer>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>

struct PouPosition;

class OutputWidget : public QTextEdit
{
    Q_OBJECT
public:
    explicit OutputWidget(QWidget *parent = nullptr);
    ~OutputWidget() override;

    // Turns the text there is now grey, as soon as the window gets to it (before any line
    // added after it shows).
    void dimExistingText();
    void resetTextColor();

    // Asks for what the line names; what a double click on that line does before it selects the line.
    void openLine(QString line);

public slots:
    void myAppendText(const QString &text);
    // Each line a paragraph of its own, as myAppendText adds it, in one edit of the document.
    void appendLines(const QStringList &lines);

signals:
    // Where a double click leads: the owner of the programming page follows both.
    void pouElementRequested(const QString &pouName, const PouPosition &position);
    void globalVariableRequested(const QString &variableName);

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void applyDim();
    void paintNow();

    // Where the text not yet dimmed begins, and where the text to dim ends; both move
    // with the document's edits, not with text added where they stand.
    QTextCursor m_undimmed;
    QTextCursor m_dimEnd;
    bool m_dimPending = false;
    QElapsedTimer m_painted;
    QTimer m_paintLater;
};
