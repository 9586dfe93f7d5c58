/*
 * Embeds a small push button in a line edit through a QWidgetAction, so that the edit keeps its
 * text clear of the button.
 */
#include "TrailingButton.h"

#include <QLineEdit>
#include <QPushButton>
#include <QWidgetAction>

QPushButton *addTrailingButton(QLineEdit *edit)
{
    auto *button = new QPushButton(QStringLiteral("..."), edit);
    button->setObjectName(QStringLiteral("dotButton"));
    // Otherwise the button would show the line edit's text cursor.
    button->setCursor(Qt::ArrowCursor);
    button->setFixedWidth(24);
    auto *action = new QWidgetAction(edit);
    action->setDefaultWidget(button);
    edit->addAction(action, QLineEdit::TrailingPosition);
    return button;
}
