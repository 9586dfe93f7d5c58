// The one floating progress window of all transfers to and from a controller.
#pragma once

#include <QFrame>

namespace Ui {
class ProgressFrame;
}

class ProgressFrame : public QFrame
{
    Q_OBJECT
public:
    static ProgressFrame *instance();
    ~ProgressFrame() override;
    void setTitle(const QString &title);
    QString caption() const;
    int value() const;
    QString barStyle() const;

public slots:
    void setValue(int value, bool ok);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    ProgressFrame();
    Ui::ProgressFrame *ui;
    int m_lastX = 0;
    int m_lastY = 0;
};
