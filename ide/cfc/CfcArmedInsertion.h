// The insertion armed in the programming toolbar, as a CFC scene carries it
// out: inserted at a press on the grid, given up by Esc or a right press; the
// first view's cursor shows what is armed.
#pragma once

#include <QPoint>

class CFCgraphicsScene;

class CfcArmedInsertion
{
public:
    explicit CfcArmedInsertion(CFCgraphicsScene *scene);

    // AddElementInfo's element type; None while nothing is armed or no page arms.
    int armedKind() const;
    void insertAt(const QPoint &point);
    void clear();
    void updateCursor();

private:
    CFCgraphicsScene *m_scene;
};
