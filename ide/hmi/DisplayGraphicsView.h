// The zoomable editor view of a page: the LCD and the page area behind the
// items, insertion by a click while an insert tool is active, rubber-band
// selection.
#pragma once

#include <QGraphicsView>
#include <QPointer>

class DisplayGraphicsScene;
class DisplayManager;

class DisplayGraphicsView : public QGraphicsView
{
    Q_OBJECT
public:
    explicit DisplayGraphicsView(DisplayGraphicsScene *scene, QWidget *parent = nullptr);
    static DisplayGraphicsView *createView(DisplayManager *manager, DisplayGraphicsScene *scene, QWidget *parent);

    void setDisplayManager(DisplayManager *manager);
    int zoom() const { return m_zoom; }
    void updateCursor();
    void emitPasteItems(const QString &content, const QPoint &point, QList<int> &ids)
    {
        emit pasteItems(content, point, ids);
    }

signals:
    void insertItemSignal(QPoint pos, QString path);
    void pasteItems(QString content, QPoint point, QList<int> &addItemIdList);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEvent *event) override;
    void drawBackground(QPainter *painter, const QRectF &rect) override;
    // The outline of the 128 x 64 LCD, just outside its pixels.
    void drawForeground(QPainter *painter, const QRectF &rect) override;
    void showEvent(QShowEvent *event) override;

private:
    int m_zoom = 10;
    bool m_shownOnce = false;
    QPointer<DisplayManager> m_displayManager;
};
