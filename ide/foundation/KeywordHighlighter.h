// Colours "error:" red in the build output window.
#pragma once

#include <QStringList>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>

class KeywordHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT
public:
    explicit KeywordHighlighter(QTextDocument *document);

    static const QStringList &keywords();

protected:
    void highlightBlock(const QString &text) override;

private:
    QTextCharFormat matchFormat;
};
