// A view of a ladder body's scene: the zoom of Ctrl and the wheel, the online
// instance chooser kept in the top right corner.
#pragma once

#include <QGraphicsView>
#include <QPointer>

class LdGraphicsScene;

class LdGraphicsView : public QGraphicsView
{
    Q_OBJECT

public:
    explicit LdGraphicsView(QWidget *parent = nullptr);
    void setScene(LdGraphicsScene *scene);
    LdGraphicsScene *ldScene() const { return m_scene; }
    QRect visibleSceneRect() const;
    int zoomPercent() const { return m_zoomPercent; }
    void placeInstanceCombo();
    // Scrolls the item into view with margins of 50; an item wider than the view
    // (a network header) is shown only vertically, so the view never jumps sideways
    // into the middle of a header.
    static void showItem(QGraphicsView *view, QGraphicsItem *item);

protected:
    // The first show opens at the top left: the block title and the left rail.
    void showEvent(QShowEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    QPointer<LdGraphicsScene> m_scene;
    int m_zoomPercent = 100;
    bool m_shown = false;
};
