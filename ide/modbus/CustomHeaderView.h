// The two-tone header of the register trees: the block's title on the upper
// band, the register's on the lower.
#pragma once

#include <QHeaderView>

class CustomHeaderView : public QHeaderView
{
    Q_OBJECT
public:
    explicit CustomHeaderView(QWidget *parent = nullptr) : QHeaderView(Qt::Horizontal, parent) { }

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
};
