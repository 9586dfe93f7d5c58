// A view of a CFC scene. Every editor window of the POU gets its own; all of
// them edit the one scene of the body.
#pragma once

#include <QGraphicsView>
#include <QPointer>

#include "project/EditorCommands.h"

class CFCManager;
class CFCgraphicsScene;

class CFCgraphicsView : public QGraphicsView, public CfcViewCommands
{
    Q_OBJECT
public:
    explicit CFCgraphicsView(CFCManager *manager, QWidget *parent = nullptr);
    ~CFCgraphicsView() override;
    CFCManager *manager() const { return m_manager; }
    // Null once the scene is gone.
    CFCgraphicsScene *cfcScene() const { return m_scene; }

    // The programming window's commands on the active CFC editor.
    void enableEnEno() override;
    void increasePins() override;
    void decreasePins() override;
    int zoomFactor() const override { return m_zoom; }
    void handleEscKeyEvent() override;
    // The monitored-instance selector at the top right of the visible area.
    void placeInstanceSelector();

protected:
    void wheelEvent(QWheelEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    QPointer<CFCgraphicsScene> m_scene;
    CFCManager *m_manager;
    int m_zoom = 100;
    bool m_firstResize = true;
    QSize m_lastFrameSize {-1, -1};
    // The scene point at the viewport's top left corner before the scene's rectangle changes.
    QPointF m_seenCorner;
};
