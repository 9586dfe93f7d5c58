/*
 * Shows one of five states through style, text or animation. setState wipes the old content before
 * it sets the new, so the text of an idle label has to be set after that call.
 */
#include "CompileStateLable.h"

#include <QColor>
#include <QMovie>

CompileStateLable::CompileStateLable(QMovie *busyMovie, QWidget *parent) : QLabel(parent), m_busyMovie(busyMovie)
{
    setFixedSize(70, 18);
    setFont(QFont(QStringLiteral("Arial"), 8));
    setState(LabelBlank);
}

void CompileStateLable::setState(int state)
{
    // A value outside 0 to 4 changes nothing, so the default branch below is reached for
    // LabelSucceeded alone.
    if (state < LabelBlank || state > LabelSucceeded)
        return;
    clear();
    m_state = state;
    switch (state) {
    case LabelBlank:
        setStyleSheet(QStringLiteral("QLabel { background-color: %1; border: 2px inset gray;}")
                          .arg(QColor(Qt::gray).name()));
        break;
    case LabelIdle:
        setStyleSheet(QStringLiteral("QLabel { background-color: white; border: 2px inset gray; color:darkgray}"));
        break;
    case LabelBusy:
        setStyleSheet(QStringLiteral("QLabel { background-color: white; border: 2px inset gray;}"));
        // The QPointer turns null once the movie is deleted; a busy label then stays plain white.
        if (m_busyMovie) {
            setMovie(m_busyMovie);
            m_busyMovie->start();
        }
        break;
    case LabelFailed:
        setStyleSheet(QStringLiteral("QLabel { background-color: white; color: red; border: 2px inset gray;}"));
        setText(tr("Failed!"));
        break;
    default:
        setStyleSheet(QStringLiteral("QLabel { background-color: white; color: green; border: 2px inset gray;}"));
        setText(tr("Success!"));
        break;
    }
}
