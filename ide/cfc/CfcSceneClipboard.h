// The clipboard of a CFC scene: the selection copied or cut as the CFC format,
// pasted at a point as one undo step with the instance names chosen before.
#pragma once

#include <QPoint>

class CFCgraphicsScene;

class CfcSceneClipboard
{
public:
    explicit CfcSceneClipboard(CFCgraphicsScene *scene);

    void copy();
    void cut();
    void paste(const QPoint &scenePos);
    // Whether the clipboard holds CFC items to paste.
    static bool hasItems();

private:
    CFCgraphicsScene *m_scene;
};
