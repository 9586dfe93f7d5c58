// Edits the text of a comment item; the text is taken only on accept.
#pragma once

#include <QDialog>

namespace Ui {
class CommentEditDialog;
}

class CommentEditDialog : public QDialog
{
    Q_OBJECT
public:
    CommentEditDialog(const QString &initialText, QWidget *parent = nullptr);
    ~CommentEditDialog() override;
    QString text() const { return m_text; }

public slots:
    void accept() override;

private:
    Ui::CommentEditDialog *ui;
    QString m_text;
};
