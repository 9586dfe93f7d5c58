// A scroll area that asks for the whole of its content: it scrolls only where
// the window it is in gets less room than that.
#pragma once

#include <QScrollArea>

class ContentScrollArea : public QScrollArea
{
    Q_OBJECT
public:
    explicit ContentScrollArea(QWidget *parent = nullptr);

    QSize sizeHint() const override;
};
