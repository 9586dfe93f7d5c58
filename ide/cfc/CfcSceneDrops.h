// What is dropped on a CFC scene: a block from the library tree or a variable
// table, a variable from a table; a variable over a free pin of a block marks
// that pin and is connected to it when dropped.
#pragma once

#include <QPointer>

class CFCgraphicsScene;
class CfcBlockElement;
class QGraphicsSceneDragDropEvent;

class CfcSceneDrops
{
public:
    explicit CfcSceneDrops(CFCgraphicsScene *scene);

    void enter(QGraphicsSceneDragDropEvent *event);
    void move(QGraphicsSceneDragDropEvent *event);
    void drop(QGraphicsSceneDragDropEvent *event);
    CfcBlockElement *targetBlock() const;
    void clearTarget();

private:
    CFCgraphicsScene *m_scene;
    QPointer<CfcBlockElement> m_targetBlock;
};
