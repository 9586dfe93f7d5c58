// Asks for the name and body language of a new POU; the caller checks the name.
#pragma once

#include <QDialog>

namespace Ui {
class NewPouDialog;
}
class QButtonGroup;

class NewPouDialog : public QDialog
{
    Q_OBJECT
public:
    explicit NewPouDialog(QWidget *parent = nullptr);
    ~NewPouDialog() override;

    QString pouName() const { return m_pouName; }
    int language() const { return m_language; } // 1 CFC, 2 LD

    void setEntries(const QString &name, bool ld);

public slots:
    void accept() override;

private:
    Ui::NewPouDialog *ui;
    QButtonGroup *m_group;
    QString m_pouName;
    int m_language = 1;
};
