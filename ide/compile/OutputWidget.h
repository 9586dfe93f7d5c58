// The IDE's one output window: build steps, transfer messages, the simulator's
// command line. Old output is dimmed when a new run starts; a double click on
// an error or warning line opens the program element the message names.
#pragma once

#include <QTextEdit>

#include <functional>

struct PouPosition;

class OutputWidget : public QTextEdit
{
    Q_OBJECT
public:
    explicit OutputWidget(QWidget *parent = nullptr);
    ~OutputWidget() override;

    void dimExistingText();
    void resetTextColor();

    // Where a double click leads: the programming page installs both.
    using PouOpener = std::function<void(const QString &pouName, const PouPosition &position)>;
    using GlobalLocator = std::function<void(const QString &variableName)>;
    static void setPouOpener(PouOpener opener);
    static void setGlobalLocator(GlobalLocator locator);

    // Opens what the line names; what a double click on that line does before it selects the line.
    static void openLine(QString line);

public slots:
    void myAppendText(const QString &text);

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
};
