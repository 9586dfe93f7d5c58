/*
 * Shows a manager's watch model as a tree and turns dropped variables into watch rows. A drop is
 * accepted only while a manager is set; its bytes pass through watchDropPath, and the path that
 * comes out goes to the manager's insertVariable. Removing and moving take the selected index and
 * go through the model, which passes them to the manager.
 */
#include "WatchWindowView.h"

#include "WatchWindowDelegate.h"
#include "WatchWindowManager.h"
#include "WatchWindowModel.h"

#include <QDataStream>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QRegularExpression>

namespace {

const QString globalFormat = QStringLiteral("globalVariable");
const QString instanceFormat = QStringLiteral("instanceVariable");

} // namespace

// Reads one QString in QDataStream form and checks it part by part. "MAIN.x1" splits into "MAIN"
// and "x1" and is returned; "MAIN.1x" is refused because a part may not begin with a digit.
QString watchDropPath(const QByteArray &data)
{
    QDataStream stream(data);
    QString path;
    stream >> path;
    if (stream.status() != QDataStream::Ok || path.isEmpty())
        return QString();
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    // split keeps empty parts, so "A..B" or a leading or trailing dot yields an empty part, which
    // the pattern refuses.
    for (const QString &part : path.split(QLatin1Char('.'))) {
        if (!identifier.match(part).hasMatch())
            return QString();
    }
    return path;
}

WatchWindowView::WatchWindowView(QWidget *parent) : QTreeView(parent), watchDelegate(new WatchWindowDelegate())
{
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DropOnly);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // setItemDelegate does not take ownership; the view becomes the parent here and so deletes the
    // delegate.
    watchDelegate->setParent(this);
    setItemDelegate(watchDelegate);
    // A selected row of an inactive window gets colours of its own: without them its
    // text is drawn in the selection's white on the white ground, as if blank.
    setStyleSheet(QStringLiteral("QTreeView::item { border: 0.5px solid lightgray; }QTreeView::item:selected:active "
                                 "{color:white; background:rgb(0,120,215);}QTreeView::item:selected:!active "
                                 "{color:black; background:rgb(204,232,255);}"));
}

WatchWindowView::~WatchWindowView() = default;

// Neither the manager nor its model is owned by the view. Pass null before the manager is
// destroyed, so that the view and its delegate let go of the model.
void WatchWindowView::setWatchManager(WatchWindowManager *manager)
{
    watchManager = manager;
    if (!manager) {
        watchDelegate->setWatchModel(nullptr);
        setModel(nullptr);
        return;
    }
    watchDelegate->setWatchModel(manager->watchModel());
    setModel(manager->watchModel());
}

void WatchWindowView::dragEnterEvent(QDragEnterEvent *event)
{
    const QMimeData *mime = event->mimeData();
    if (watchManager && (mime->hasFormat(globalFormat) || mime->hasFormat(instanceFormat)))
        event->accept();
    else
        event->ignore();
}

// Replaces the base class's check against the model's own mime types, which would turn these
// formats away. The format was already checked when the drag entered.
void WatchWindowView::dragMoveEvent(QDragMoveEvent *event) { event->accept(); }

void WatchWindowView::dropEvent(QDropEvent *event)
{
    const QMimeData *mime = event->mimeData();
    if (!watchManager) {
        event->ignore();
        return;
    }
    QByteArray data;
    // When a drag carries both formats, the global one is used.
    if (mime->hasFormat(globalFormat))
        data = mime->data(globalFormat);
    else if (mime->hasFormat(instanceFormat))
        data = mime->data(instanceFormat);
    else {
        event->ignore();
        return;
    }
    // Outside data: only a whole string of identifier parts becomes a watch row.
    const QString path = watchDropPath(data);
    if (path.isNull()) {
        event->ignore();
        return;
    }
    watchManager->insertVariable(path);
    event->accept();
}

void WatchWindowView::removeSelected()
{
    auto *m = qobject_cast<WatchWindowModel *>(model());
    // A selected row may give one index for each column; they share the row and the item, so the
    // first is enough.
    const QModelIndexList sel = selectedIndexes();
    if (m && !sel.isEmpty())
        m->removeItem(sel.first());
}

void WatchWindowView::moveSelectedUp()
{
    auto *m = qobject_cast<WatchWindowModel *>(model());
    const QModelIndexList sel = selectedIndexes();
    if (m && !sel.isEmpty())
        m->moveItemUp(sel.first());
}

void WatchWindowView::moveSelectedDown()
{
    auto *m = qobject_cast<WatchWindowModel *>(model());
    const QModelIndexList sel = selectedIndexes();
    if (m && !sel.isEmpty())
        m->moveItemDown(sel.first());
}
