// "Set Format": how a variable item shows its value: a number or string
// pattern, an enumeration, a custom format or a time pattern, by data type.
#pragma once

#include <QDialog>
#include <QMap>
#include <QStringList>

namespace Ui {
class DisplaySetFormatDialog;
}

class DisplaySetFormatDialog : public QDialog
{
    Q_OBJECT
public:
    // enumerations: the names of the display's enumerations to choose from.
    DisplaySetFormatDialog(const QString &format, const QString &dataType, int formatType,
                           const QStringList &enumerations = QStringList(), QWidget *parent = nullptr);
    ~DisplaySetFormatDialog() override;

    QString format() const { return m_format; }
    int formatType() const { return m_formatType; }
    Ui::DisplaySetFormatDialog *form() const { return ui; }

public slots:
    void accept() override;
    void on_checkBox_Integers_stateChanged(int state);
    void on_checkBox_Decimals_stateChanged(int state);
    void on_checkBox_CustomFormat_stateChanged(int state);
    void on_checkBox_Enumerative_stateChanged(int state);
    void on_checkBox_Password_stateChanged(int state);
    void on_checkBox_HexUpCase_stateChanged(int state);
    void on_checkBox_HexLowCase_stateChanged(int state);
    void on_checkBox_AutoDecFormat_stateChanged(int state);
    void on_checkBox_TIME_stateChanged(int state);
    void on_checkBox_Integers_2_stateChanged(int state);
    void on_comboBox_TIME_textActivated(const QString &text);

private:
    void refreshNumberGroup();
    void readBack();
    QString conversion() const;
    QString composeNumberFormat() const;
    void setGroupChildrenEnabled(bool on);

    Ui::DisplaySetFormatDialog *ui;
    QString m_format;
    int m_typeIndex = 0;
    QMap<int, QStringList> m_timeFormats;
    int m_formatType = 0;
};
