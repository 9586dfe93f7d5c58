#include "windowplacement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <tuple>
#include <utility>

namespace {

QRect parseRect(const std::string &text)
{
    const QStringList parts = QString::fromStdString(text).split(QLatin1Char(','));
    if (parts.size() != 4 && parts.size() != 2)
        return QRect();
    int v[4] = { 0, 0, 1, 1 };
    for (int i = 0; i < parts.size(); ++i) {
        bool ok = false;
        v[i] = parts[i].trimmed().toInt(&ok);
        if (!ok)
            return QRect();
    }
    return QRect(v[0], v[1], v[2], v[3]);
}

// How long the window manager may take to put the window where it was sent.
constexpr int settleMs = 2000;
// How often, and how long after it is shown, the window is looked at for a frame.
constexpr int framingLookMs = 50;
constexpr int framingLookLimitMs = 5000;
// How long a window moved by the user stays put before it is taken as placed there.
constexpr int userMoveMs = 300;

// The pixels of the rect that lie within.
qint64 coveredArea(const QRect &within, const QRect &rect)
{
    const QRect part = rect & within;
    return part.isEmpty() ? 0 : qint64(part.width()) * part.height();
}

// How much of the areas it hides, each area by the share of it hidden: hiding
// most of a small watch window weighs more than a strip of a large editor.
double hiddenShare(const QRect &within, const std::vector<QRect> &areas)
{
    double share = 0;
    for (const QRect &a : areas)
        if (!a.isEmpty())
            share += double(coveredArea(within, a)) / (double(a.width()) * a.height());
    return share;
}

} // namespace

QPoint openingPosition(const QRect &other, const QRect &clear, const std::vector<QRect> &spared, const QPoint &at,
                       bool haveAt, const QRect &screen, const QSize &own)
{
    const auto clamped = [&](QPoint p) {
        p.setX(std::max(screen.left(), std::min(p.x(), screen.right() - own.width() + 1)));
        p.setY(std::max(screen.top(), std::min(p.y(), screen.bottom() - own.height() + 1)));
        return p;
    };
    if (haveAt)
        return clamped(at);
    if (!other.isValid()) {
        QPoint p = clamped(QPoint(screen.right() - own.width() + 1, screen.top()));
        if (clear.isValid() && QRect(p, own).intersects(clear))
            p = clamped(QPoint(p.x(), clear.bottom() + 1));
        return p;
    }
    // What is hidden changes only where an edge of the window meets an edge of
    // the screen or of an area: the best place is one of those.
    std::vector<QRect> edges = spared;
    edges.insert(edges.end(), { screen, other, clear });
    std::vector<int> xs;
    std::vector<int> ys;
    for (const QRect &r : edges) {
        if (!r.isValid())
            continue;
        for (int x : { r.left(), r.right() + 1 })
            xs.insert(xs.end(), { x, x - own.width() });
        for (int y : { r.top(), r.bottom() + 1 })
            ys.insert(ys.end(), { y, y - own.height() });
    }
    const QPoint wanted(other.right() + 1, std::max(screen.top(), other.top()));
    struct Cost
    {
        qint64 clear;
        double spared;
        qint64 other, distance;
        bool operator<(const Cost &o) const
        {
            return std::tie(clear, spared, other, distance) < std::tie(o.clear, o.spared, o.other, o.distance);
        }
    };
    QPoint best = clamped(wanted);
    Cost bestCost{ -1, 0, 0, 0 };
    for (int x : xs)
        for (int y : ys) {
            const QPoint p = clamped(QPoint(x, y));
            const QRect r(p, own);
            const Cost c{ clear.isValid() ? coveredArea(r, clear) : 0, hiddenShare(r, spared), coveredArea(r, other),
                          qint64(std::abs(p.x() - wanted.x())) + std::abs(p.y() - wanted.y()) };
            if (bestCost.clear < 0 || c < bestCost) {
                best = p;
                bestCost = c;
            }
        }
    return best;
}

WindowPlacement::WindowPlacement(QWidget *window, const SimWindow::Placement &placement,
                                 std::function<void(const std::string &)> print)
    : QObject(window)
    , m_window(window)
    , m_other(parseRect(placement.beside))
    , m_clear(parseRect(placement.keepClear))
    , m_print(std::move(print))
    , m_settled(new QTimer(this))
    , m_framing(new QTimer(this))
    , m_userMove(new QTimer(this))
{
    for (const std::string &area : placement.spared) {
        const QRect r = parseRect(area);
        if (r.isValid())
            m_spared.push_back(r);
    }
    const QRect at = parseRect(placement.at);
    m_userPlaced = at.isValid();
    m_userPlace = at.topLeft();
    const QPoint anchor = m_userPlaced ? m_userPlace : m_other.isValid() ? m_other.center() : QPoint();
    const QScreen *screen = QGuiApplication::screenAt(anchor);
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    m_screen = screen ? screen->availableGeometry() : QRect();
    m_place = m_screen.isValid() && (m_other.isValid() || m_userPlaced);
    m_framing->setInterval(framingLookMs);
    connect(m_framing, &QTimer::timeout, this, [this] {
        if (++m_framingLooks * framingLookMs >= framingLookLimitMs)
            m_framing->stop();
        if (!framedNow())
            return;
        if (m_place)
            moveTo(target());
        if (!m_settling)
            report();
    });
    m_userMove->setSingleShot(true);
    connect(m_userMove, &QTimer::timeout, this, &WindowPlacement::userMoveEnded);
    m_settled->setSingleShot(true);
    connect(m_settled, &QTimer::timeout, this, [this] {
        if (!m_resent && m_place && m_window->pos() != m_expected) {
            m_resent = true;
            moveTo(m_expected);
            return;
        }
        // Where the window manager let it stand is no place the user chose, nor is
        // where it was sent should it get there late.
        m_settling = false;
        m_placedAt = m_window->pos();
        report();
    });
    window->installEventFilter(this);
}

QPoint WindowPlacement::target() const
{
    return openingPosition(m_other, m_clear, m_spared, m_userPlace, m_userPlaced, m_screen,
                           m_window->frameGeometry().size());
}

void WindowPlacement::moveTo(const QPoint &p)
{
    m_placedAt = m_expected = p;
    if (p == m_window->pos())
        return;
    m_settling = true;
    m_settled->start(settleMs);
    m_window->move(p);
}

void WindowPlacement::placeBeforeShow()
{
    if (m_place)
        m_window->move(target());
}

void WindowPlacement::shown()
{
    // Where the frame is known once shown (without a window manager), placed with it now.
    if (m_place && m_window->frameGeometry() != m_window->geometry())
        moveTo(target());
    if (!m_settling)
        report();
    // A window manager may frame it without moving or resizing it: no event tells, so it is looked for.
    m_framing->start(framingLookMs);
}

bool WindowPlacement::framedNow()
{
    if (m_framed || m_window->frameGeometry() == m_window->geometry())
        return false;
    m_framed = true;
    m_framing->stop();
    m_placedAt = m_window->pos();
    return true;
}

bool WindowPlacement::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window || (event->type() != QEvent::Move && event->type() != QEvent::Resize)
        || !m_window->isVisible())
        return false;
    if (framedNow()) {
        // Framed by the window manager: placed once more with the frame's real size.
        if (m_place)
            moveTo(target());
    } else if (event->type() == QEvent::Resize) {
        // Grown or shrunk (channels shown, a font): where its rule puts a window of this size.
        if (m_place)
            moveTo(target());
    } else if (m_settling) {
        if (m_window->pos() == m_expected) {
            m_settling = false;
            m_settled->stop();
        }
    } else if (m_framed) {
        // Maybe moved by the user; the window system also tells of places it passed
        // through, so where it stays decides.
        m_userMove->start(userMoveMs);
    }
    // Told where it stands once it is not on its way somewhere.
    if (!m_settling && !m_userMove->isActive())
        report();
    return false;
}

void WindowPlacement::userMoveEnded()
{
    const QPoint p = m_window->pos();
    if (!m_settling && p != m_placedAt && p != m_expected) {
        // Not sent there: the user put it there, maybe on another screen. It is
        // left there; a later change of size keeps it whole there.
        m_userPlaced = true;
        m_userPlace = m_placedAt = p;
        if (const QScreen *screen = QGuiApplication::screenAt(m_window->frameGeometry().center()))
            m_screen = screen->availableGeometry();
        m_place = m_screen.isValid();
    }
    if (!m_settling)
        report();
}

void WindowPlacement::report()
{
    const QRect f = m_window->frameGeometry();
    if (f == m_reported && m_userPlaced == m_reportedUser)
        return;
    m_reported = f;
    m_reportedUser = m_userPlaced;
    m_print("WINDOW " + std::to_string(f.x()) + " " + std::to_string(f.y()) + " " + std::to_string(f.width()) + " "
            + std::to_string(f.height()) + (m_userPlaced ? " user" : ""));
}
