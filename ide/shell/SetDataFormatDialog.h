// Edits the display and export preferences: decimals of REAL values while
// monitoring, the monitoring refresh period and the CSV delimiter.
#pragma once

#include <QDialog>

namespace Ui {
class SetDataFormatDialog;
}

class SetDataFormatDialog : public QDialog
{
    Q_OBJECT
public:
    static constexpr int MaxDecimals = 20;

    SetDataFormatDialog(int decimals, int refreshTime, const QString &separator, QWidget *parent = nullptr);
    ~SetDataFormatDialog() override;
    int getDecimals() const { return m_decimals; }
    int getRefreshTime() const { return m_refreshTime; }
    QString getSeparator() const;
    // A stored number of decimals outside 1..20 reads as the nearest limit.
    static int clampDecimals(int decimals);

public slots:
    void accept() override;

private:
    Ui::SetDataFormatDialog *ui;
    int m_decimals;
    int m_refreshTime;
};
