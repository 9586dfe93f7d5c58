// Minimal form of the shared watch window.
#pragma once

#include <QWidget>

class WatchWindowWidget : public QWidget
{
    Q_OBJECT
public:
    explicit WatchWindowWidget(QWidget *parent = nullptr);
};
