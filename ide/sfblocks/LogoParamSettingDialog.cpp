/*
 * Shows one parameter frame in a scroll area and carries values between it and a block. The frame
 * is set once, then loadFrom fills the fields and remembers the block and its name, accept checks
 * a changed name, and saveTo writes the fields back. accept itself stores nothing in the block, so
 * the caller has to run saveTo. Each show by the program first fits the dialog to the screen and
 * then centres it.
 */
#include "LogoParamSettingDialog.h"

#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>

#include "ILogoSettings.h"
#include "foundation/UserPrompts.h"
#include "foundation/Utils.h"
#include "foundation/WindowPlacement.h"
#include "iLogoFb.h"
#include "ui_LogoParamSettingDialog.h"

LogoParamSettingDialog::LogoParamSettingDialog(QWidget *parent)
    : QDialog(parent), ui(new Ui::LogoParamSettingDialog)
{
    ui->setupUi(this);
}

// Frees only the form's struct of pointers; the widgets go as children of the dialog.
LogoParamSettingDialog::~LogoParamSettingDialog() { delete ui; }

QLineEdit *LogoParamSettingDialog::nameEdit() const { return ui->lineEdit; }

void LogoParamSettingDialog::setSettingFrame(QWidget *frame)
{
    if (!frame)
        return;
    // Scrolled where a screen is too small for the whole frame.
    m_scroll = new QScrollArea(ui->widget);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setWidget(frame);
    ui->widget->layout()->addWidget(m_scroll);
    m_frame = frame;
    // Null when the frame does not implement ILogoSettings; loading and saving then handle the
    // name alone.
    m_settings = dynamic_cast<ILogoSettings *>(frame);
}

void LogoParamSettingDialog::loadFrom(iLogoFb *block)
{
    // Kept without ownership: accept asks this block about taken names, so it must still exist
    // then.
    m_block = block;
    if (m_settings)
        m_settings->setParamValues(QMap<QString, QString>(block->initValues()));
    m_loadedName = block->instanceName();
    ui->lineEdit->setText(m_loadedName);
}

void LogoParamSettingDialog::saveTo(iLogoFb *block, bool keepName)
{
    QMap<QString, QString> &map = block->initValues();
    if (m_settings) {
        // keys() returns a list of its own, so writing to the map inside the loop does not disturb
        // the iteration. Only names the block already holds are written, and an empty answer from
        // the frame keeps the old value.
        for (const QString &name : map.keys()) {
            const QString v = m_settings->paramValue(name);
            if (!v.isEmpty())
                map[name] = v;
        }
    }
    const QString name = ui->lineEdit->text();
    if (!keepName && name != block->instanceName())
        block->setInstanceName(name);
}

void LogoParamSettingDialog::accept()
{
    const QString name = ui->lineEdit->text();
    // An unchanged name passes unchecked. A change of case only, such as "Pump" to "pump", must
    // still be a valid identifier but skips the test for taken names.
    if (m_block && name != m_loadedName) {
        QString problem;
        if (!isValidIdentifier(name))
            problem = tr("\"%1\" is not a valid name.").arg(name);
        else if (name.compare(m_loadedName, Qt::CaseInsensitive) != 0 && m_block->isNameTaken(name))
            problem = tr("The name \"%1\" is already used.").arg(name);
        if (!problem.isEmpty()) {
            // Returning without QDialog::accept keeps the dialog open, so the name can be
            // corrected.
            handedPrompts(m_prompts, "The parameter dialog").warning(this, tr("Warning"), problem);
            return;
        }
    }
    QDialog::accept();
}

void LogoParamSettingDialog::fitToScreen()
{
    if (!m_scroll || !m_frame)
        return;
    // First room for the whole frame, then what does not fit is taken off the scrolled part.
    const int bar = m_scroll->verticalScrollBar()->sizeHint().width();
    // The scroll area is held at the frame's full size for this pass, so that the dialog's size
    // hint counts the whole frame. The layout is activated at once because the hint is read right
    // after.
    m_scroll->setMinimumSize(m_frame->sizeHint().isValid() ? m_frame->sizeHint() : m_frame->size());
    layout()->invalidate();
    layout()->activate();
    QSize wanted = sizeHint().expandedTo(minimumSizeHint());
    const QRect room = WindowPlacement::room(WindowPlacement::ownerWindow(this));
    // The title bar and border are not part of the dialog's own size.
    const QSize frameExtra(16, 40);
    const QSize most = room.size() - frameExtra;
    // A frame without a size of its own (no layout) keeps the size it has.
    QSize scrolled = m_frame->sizeHint().isValid() ? m_frame->sizeHint() : m_frame->size();
    // With 900 wanted and 760 allowed, the scrolled part loses 140 in height. It gains the width
    // of the vertical scroll bar that now appears, so the bar does not cover the frame.
    if (wanted.height() > most.height()) {
        scrolled.rheight() -= wanted.height() - most.height();
        scrolled.rwidth() += bar;
    }
    if (wanted.width() > most.width())
        scrolled.rwidth() -= wanted.width() - most.width();
    // The scrolled part keeps at least two bar widths each way, even if the subtraction above went
    // below zero.
    m_scroll->setMinimumSize(scrolled.expandedTo(QSize(bar * 2, bar * 2)));
    layout()->invalidate();
    layout()->activate();
    // The smaller room holds from now on, also for the layout's own minimum.
    setMinimumSize(minimumSizeHint().boundedTo(most));
    resize(sizeHint().boundedTo(most));
}

void LogoParamSettingDialog::showEvent(QShowEvent *event)
{
    // Spontaneous shows come from the window system, for example on restoring a minimised window,
    // and keep the present size and place. Fitting comes before centring, because the centre
    // depends on the final size.
    if (!event->spontaneous()) {
        fitToScreen();
        WindowPlacement::centreOnOwner(this);
    }
    QDialog::showEvent(event);
}
