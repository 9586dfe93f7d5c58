/*
 * Puts a small "..." button inside the line edit and, on a click, runs the type assistant modally
 * through the prompts. An accepted choice goes to the combo box's current text, not straight into
 * this field.
 */
#include "VarTypeIndexEditor.h"

#include <QComboBox>
#include <QPushButton>
#include <QWidgetAction>

#include "VarTypeAssistantDialog.h"
#include "foundation/UserPrompts.h"

VarTypeIndexEditor::VarTypeIndexEditor(QComboBox *comboBox, const VariableNameEnvironment *names,
                                       UserPrompts &prompts, QWidget *parent)
    : QLineEdit(parent), m_comboBox(comboBox), m_names(names), m_prompts(prompts),
      m_button(new QPushButton(QStringLiteral("...")))
{
    m_button->setMaximumWidth(30);
    QFont font(QStringLiteral("Bahnschrift Condensed"), 11);
    font.setWeight(75);
    m_button->setFont(font);
    // A child widget inherits its parent's cursor, here the text beam of the line edit.
    m_button->setCursor(Qt::ArrowCursor);
    auto *action = new QWidgetAction(this);
    // The action takes ownership of the button, which was created without a parent.
    action->setDefaultWidget(m_button);
    addAction(action, QLineEdit::TrailingPosition);
    connect(m_button, &QPushButton::clicked, this, &VarTypeIndexEditor::setComboBoxText);
}

void VarTypeIndexEditor::setComboBoxText()
{
    VarTypeAssistantDialog dialog(nullptr, m_names, &m_prompts);
    if (m_prompts.exec(&dialog) != QDialog::Accepted)
        return;
    // Accepting with nothing selected keeps the current text.
    if (!dialog.selectedType().isEmpty())
        m_comboBox->setCurrentText(dialog.selectedType());
    m_comboBox->setFocus();
}
