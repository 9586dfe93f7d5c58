// The text field of the editable type combo box: any type name can be typed,
// or picked in the type input assistant behind its "..." button.
#pragma once

#include <QLineEdit>

class QComboBox;
class QPushButton;
class UserPrompts;
class VariableNameEnvironment;

class VarTypeIndexEditor : public QLineEdit
{
    Q_OBJECT
public:
    // The assistant offers the function blocks of the names given and runs through the prompts.
    VarTypeIndexEditor(QComboBox *comboBox, const VariableNameEnvironment *names, UserPrompts &prompts,
                       QWidget *parent = nullptr);
    QPushButton *assistantButton() const { return m_button; }

public slots:
    void setComboBoxText();

private:
    QComboBox *m_comboBox;
    const VariableNameEnvironment *m_names;
    UserPrompts &m_prompts;
    QPushButton *m_button;
};
