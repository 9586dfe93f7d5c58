// Minimal form of the shared build output window.
#pragma once

#include <QTextEdit>

class OutputWidget : public QTextEdit
{
    Q_OBJECT
public:
    explicit OutputWidget(QWidget *parent = nullptr);

public slots:
    void myAppendText(const QString &text);
};
