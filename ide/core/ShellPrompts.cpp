/*
 * Shows the shell's questions and warnings, or passes them to a replacement handler when one is
 * set. It also picks the resource object, where an override comes before the program's own
 * instance. Handlers and override live in function-local statics, reached by reference so that the
 * setters can assign to them.
 */
#include "ShellPrompts.h"
#include "foundation/MessageText.h"

#include "foundation/PublicResource.h"

#include <QGridLayout>
#include <QSpacerItem>

namespace {
// Built on first use, so a setter called during static initialisation already finds a constructed
// handler.
QuestionHandler &questionHandler()
{
    static QuestionHandler handler;
    return handler;
}
WarningHandler &warningHandler()
{
    static WarningHandler handler;
    return handler;
}
} // namespace

QMessageBox::StandardButton askQuestion(const QString &title, const QString &fullText,
                                        QMessageBox::StandardButtons buttons)
{
    // Shortened before the handler is chosen, so a replacement receives the same text as the box
    // would show.
    const QString text = shortenedMessage(fullText);
    if (questionHandler())
        return questionHandler()(title, text, buttons);
    QMessageBox box(QMessageBox::Question, title, text, buttons);
    box.setDefaultButton(QMessageBox::NoButton);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

void showWarning(const QString &title, const QString &fullText)
{
    const QString text = shortenedMessage(fullText);
    if (warningHandler()) {
        warningHandler()(title, text);
        return;
    }
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok);
    widenForTitle(&box);
    box.exec();
}

void widenForTitle(QMessageBox *box)
{
    // Room for the title beside the frame's buttons, so that a short text does not cut it.
    auto *grid = qobject_cast<QGridLayout *>(box->layout());
    if (!grid)
        return;
    // A title 200 pixels wide gives a spacer 360 pixels wide. It goes into a new last row across
    // all columns, which widens the box without adding height of its own.
    const int width = box->fontMetrics().horizontalAdvance(box->windowTitle()) + 160;
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

void setQuestionHandler(QuestionHandler handler) { questionHandler() = std::move(handler); }

void setWarningHandler(WarningHandler handler) { warningHandler() = std::move(handler); }

const QuestionHandler &currentQuestionHandler() { return questionHandler(); }

const WarningHandler &currentWarningHandler() { return warningHandler(); }

namespace {
PublicResource *&resourceOverride()
{
    static PublicResource *resource = nullptr;
    return resource;
}
} // namespace

PublicResource *shellResource()
{
    return resourceOverride() ? resourceOverride() : PublicResource::getInstance();
}

// Null brings back the program's own instance. The object is not owned and must stay alive while
// it is set.
void setShellResource(PublicResource *resource) { resourceOverride() = resource; }
