// A view of a CFC scene. Every editor window of the POU gets its own; this one
// shows the diagram without editing it.
#pragma once

#include <QGraphicsView>

class CFCManager;

class CFCgraphicsView : public QGraphicsView
{
    Q_OBJECT
public:
    explicit CFCgraphicsView(CFCManager *manager, QWidget *parent = nullptr);
    CFCManager *manager() const { return m_manager; }

private:
    CFCManager *m_manager;
};
