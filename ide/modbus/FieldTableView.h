// The table view and cell editors of one field table: type and register-type
// combo boxes, the retain check box, name completion, the context menu, the
// copy, paste, undo and delete keys, and the drag of one variable.
#pragma once

#include <QStyledItemDelegate>
#include <QTableView>

class FieldTableModel;
class QAction;

class FieldItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit FieldItemDelegate(QObject *parent = nullptr) : QStyledItemDelegate(parent) { }
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
};

class FieldTableView : public QTableView
{
    Q_OBJECT
public:
    explicit FieldTableView(QWidget *parent = nullptr);
    void setTableModel(FieldTableModel *model);
    FieldTableModel *tableModel() const { return m_model; }
    QAction *insertAction() const { return m_insertAction; }
    void selectRowAfter(int row);
    // The menu contextMenuEvent shows at a viewport position; the caller owns it.
    QMenu *createContextMenu(const QPoint &position);

public slots:
    void insertVariable();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void startDrag(Qt::DropActions supportedActions) override;

private:
    FieldTableModel *m_model = nullptr;
    QAction *m_insertAction;
};
