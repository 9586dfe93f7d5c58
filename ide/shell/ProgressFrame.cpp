/*
 * Shows a title and a progress bar in a frameless window that exists once per program. instance()
 * creates it on first use, and a post routine of the application deletes it. The setters write
 * straight into the form's widgets, and the getters read from there, so no second copy of the
 * state exists. As there is no title bar, the user drags the window by its body through the two
 * mouse handlers.
 */
#include "ProgressFrame.h"

#include "ui_ProgressFrame.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPointer>

namespace {
QPointer<ProgressFrame> &theFrame()
{
    // The pointer clears itself when the frame is deleted, so no dangling address remains here.
    static QPointer<ProgressFrame> frame;
    return frame;
}
} // namespace

ProgressFrame *ProgressFrame::instance()
{
    QPointer<ProgressFrame> &frame = theFrame();
    if (!frame) {
        frame = new ProgressFrame;
        // A widget must go while the application still exists, not among the
        // program's static objects after it.
        qAddPostRoutine([] { delete theFrame().data(); });
    }
    return frame;
}

ProgressFrame::ProgressFrame() : QFrame(nullptr), ui(new Ui::ProgressFrame)
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    // Shown beside the main window, never a reason to keep the program running without it.
    setAttribute(Qt::WA_QuitOnClose, false);
}

ProgressFrame::~ProgressFrame() { delete ui; }

void ProgressFrame::setTitle(const QString &title)
{
    setWindowTitle(title);
    ui->label->setText(title);
}

QString ProgressFrame::caption() const { return ui->label->text(); }

int ProgressFrame::value() const { return ui->progressBar->value(); }

QString ProgressFrame::barStyle() const { return ui->progressBar->styleSheet(); }

void ProgressFrame::setValue(int value, bool ok)
{
    ui->progressBar->setValue(value);
    if (ok)
        ui->progressBar->setStyleSheet(QString());
    else
        ui->progressBar->setStyleSheet(
            QStringLiteral("QProgressBar{text-align:center;}QProgressBar::chunk {background-color:red;}"));
}

void ProgressFrame::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_lastX = qRound(event->screenPos().x());
    m_lastY = qRound(event->screenPos().y());
}

void ProgressFrame::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const int x = qRound(event->screenPos().x());
    const int y = qRound(event->screenPos().y());
    // Moves by the step since the last event: from x 100 to 107 the window goes 7 right. The
    // position is then stored, or the next step would count these 7 again.
    move(pos() + QPoint(x - m_lastX, y - m_lastY));
    m_lastX = x;
    m_lastY = y;
}
