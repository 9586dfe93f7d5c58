// The text field of the editable type combo box: any type name can be typed,
// or picked in the type input assistant behind its "..." button.
#pragma once

#include <QLineEdit>

class QComboBox;
class QPushButton;

class VarTypeIndexEditor : public QLineEdit
{
    Q_OBJECT
public:
    explicit VarTypeIndexEditor(QComboBox *comboBox, QWidget *parent = nullptr);
    QPushButton *assistantButton() const { return m_button; }

public slots:
    void setComboBoxText();

private:
    QComboBox *m_comboBox;
    QPushButton *m_button;
};
