#include "CFCgraphicsView.h"

#include "CFCManager.h"
#include "CFCgraphicsScene.h"

CFCgraphicsView::CFCgraphicsView(CFCManager *manager, QWidget *parent)
    : QGraphicsView(manager->scene(), parent), m_manager(manager)
{
    setInteractive(false);
    setRenderHint(QPainter::Antialiasing, false);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}
