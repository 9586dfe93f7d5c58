// The IDE's one output window: build steps, transfer messages, the simulator's
// command line. Old output is dimmed when a new run starts; a double click on
// an error or warning line opens the program element the message names.
#pragma once

#include <QTextEdit>

struct PouPosition;

class OutputWidget : public QTextEdit
{
    Q_OBJECT
public:
    explicit OutputWidget(QWidget *parent = nullptr);
    ~OutputWidget() override;

    void dimExistingText();
    void resetTextColor();

    // Asks for what the line names; what a double click on that line does before it selects the line.
    void openLine(QString line);

public slots:
    void myAppendText(const QString &text);

signals:
    // Where a double click leads: the owner of the programming page follows both.
    void pouElementRequested(const QString &pouName, const PouPosition &position);
    void globalVariableRequested(const QString &variableName);

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
};
