#include "simwindow.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QStringList>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <QEvent>

#include <algorithm>
#include <utility>

namespace {

// The 128 x 64 display, three screen pixels per LCD pixel.
class LcdView : public QWidget
{
public:
    explicit LcdView(HostState &state, QWidget *parent = nullptr)
        : QWidget(parent)
        , m_state(state)
    {
        setFixedSize(HostState::LcdWidth * 3 + 8, HostState::LcdHeight * 3 + 8);
    }
    void refresh()
    {
        if (m_state.lcdGeneration() != m_shown) {
            m_shown = m_state.lcdGeneration();
            update();
        }
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(0x9a, 0xb8, 0x6a));
        for (int y = 0; y < HostState::LcdHeight; ++y)
            for (int x = 0; x < HostState::LcdWidth; ++x)
                if (m_state.lcdPixel(x, y))
                    p.fillRect(4 + 3 * x, 4 + 3 * y, 3, 3, QColor(0x20, 0x28, 0x20));
    }

private:
    HostState &m_state;
    uint64_t m_shown = ~0ull;
};

QLabel *lamp(const QString &text)
{
    auto *l = new QLabel(text);
    l->setAlignment(Qt::AlignCenter);
    l->setMinimumWidth(36);
    l->setAutoFillBackground(true);
    return l;
}

void setLamp(QLabel *l, bool on, const QColor &colour)
{
    QPalette pal = l->palette();
    pal.setColor(QPalette::Window, on ? colour : QColor(0xd0, 0xd0, 0xd0));
    l->setPalette(pal);
}

// Where the window opens: where the user last put it (at) while it stays on the
// screen; else right of the other window when the screen has room, else left of
// it; else (the other window fills the screen) at the screen's right edge just
// below the rows that must stay clear (the other window's menu and toolbars), so
// that it covers none of them, or as low as the screen lets it.
QPoint openingPosition(const QRect &other, const QRect &clear, const QPoint &at, bool haveAt, const QRect &screen,
                       const QSize &own)
{
    const auto clamped = [&](QPoint p) {
        p.setX(std::max(screen.left(), std::min(p.x(), screen.right() - own.width() + 1)));
        p.setY(std::max(screen.top(), std::min(p.y(), screen.bottom() - own.height() + 1)));
        return p;
    };
    if (haveAt)
        return clamped(at);
    if (other.isValid()) {
        const int y = other.top();
        if (other.right() + own.width() <= screen.right())
            return clamped(QPoint(other.right() + 1, y));
        if (other.left() - own.width() >= screen.left())
            return clamped(QPoint(other.left() - own.width(), y));
    }
    QPoint p(screen.right() - own.width() + 1, screen.bottom() - own.height() + 1);
    if (clear.isValid())
        p.setY(std::max(screen.top(), std::min(p.y(), clear.bottom() + 1)));
    p.setX(std::max(p.x(), screen.left()));
    p.setY(std::max(p.y(), screen.top()));
    return p;
}

// Reports where the window stands whenever it moved, so that its owner can
// open the next one there. Once the window manager has framed the window (its
// frame differs from its inside), it is placed once more with the frame's real
// size: placed before it was shown, its inside stood where its frame belongs.
class PositionReporter : public QObject
{
public:
    PositionReporter(QWidget *window, HostState &state, std::function<QPoint()> place)
        : QObject(window)
        , m_window(window)
        , m_state(state)
        , m_place(std::move(place))
    {
        window->installEventFilter(this);
    }
    void report()
    {
        const QRect f = m_window->frameGeometry();
        if (f == m_reported)
            return;
        m_reported = f;
        m_state.printLine("WINDOW " + std::to_string(f.x()) + " " + std::to_string(f.y()) + " "
                          + std::to_string(f.width()) + " " + std::to_string(f.height()));
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_window || (event->type() != QEvent::Move && event->type() != QEvent::Resize)
            || !m_window->isVisible())
            return false;
        if (!m_framed && m_window->frameGeometry() != m_window->geometry()) {
            m_framed = true;
            if (m_place) {
                const QPoint p = m_place();
                if (p != m_window->pos()) {
                    m_window->move(p);
                    return false;
                }
            }
        }
        report();
        return false;
    }

private:
    QWidget *m_window;
    HostState &m_state;
    std::function<QPoint()> m_place;
    QRect m_reported;
    bool m_framed = false;
};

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

} // namespace

int SimWindow::run(int argc, char **argv, HostState &state, std::function<bool()> finished, std::function<bool()> stop,
                   const Placement &placement)
{
    // The window draws nothing with OpenGL: no GL driver need be loaded for it.
    if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");
    QApplication app(argc, argv);
    // An ordinary window: the IDE's own dialogs and windows come above it when they open.
    QWidget window;
    window.setWindowTitle(QStringLiteral("Kordaview"));
    auto *top = new QVBoxLayout(&window);

    auto *lcd = new LcdView(state);
    auto *leds = new QHBoxLayout;
    QLabel *run = lamp(QStringLiteral("RUN"));
    QLabel *stopLamp = lamp(QStringLiteral("STOP"));
    leds->addWidget(lcd);
    auto *ledBox = new QVBoxLayout;
    ledBox->addWidget(run);
    ledBox->addWidget(stopLamp);
    ledBox->addStretch();
    leds->addLayout(ledBox);
    top->addLayout(leds);

    // keys: bit values of the host's key word
    const struct
    {
        const char *name;
        uint16_t bit;
    } keys[] = { { "Up", 1 }, { "Down", 2 }, { "Left", 4 }, { "Right", 8 }, { "F", 16 },
                 { "K5", 32 }, { "K6", 64 }, { "K7", 128 }, { "Esc", 256 }, { "OK", 512 } };
    // Two rows of five: narrow enough to stand beside the IDE.
    auto *keyRow = new QGridLayout;
    int keyIndex = 0;
    for (const auto &k : keys) {
        auto *b = new QPushButton(QString::fromLatin1(k.name));
        uint16_t bit = k.bit;
        QObject::connect(b, &QPushButton::pressed, [&state, bit] { state.setKeys(state.keys() | bit); });
        QObject::connect(b, &QPushButton::released,
                         [&state, bit] { state.setKeys(static_cast<uint16_t>(state.keys() & ~bit)); });
        keyRow->addWidget(b, keyIndex / 5, keyIndex % 5);
        ++keyIndex;
    }
    top->addLayout(keyRow);

    // As many channels as the controller has: all are made, those it lacks hidden.
    auto *inputs = new QGroupBox(QStringLiteral("Inputs"));
    auto *inGrid = new QGridLayout(inputs);
    QCheckBox *diBoxes[HostState::MaxLocalDigitalInputs];
    QSpinBox *aiBoxes[HostState::MaxLocalAnalogInputs];
    for (int i = 0; i < HostState::MaxLocalDigitalInputs; ++i) {
        auto *di = new QCheckBox(QStringLiteral("DI%1").arg(i));
        QObject::connect(di, &QCheckBox::toggled, [&state, i](bool on) { state.setDigitalInput(i, on); });
        inGrid->addWidget(di, i / 8, i % 8);
        diBoxes[i] = di;
    }
    for (int i = 0; i < HostState::MaxLocalAnalogInputs; ++i) {
        auto *ai = new QSpinBox;
        ai->setRange(-32768, 32767);
        ai->setPrefix(QStringLiteral("AI%1 ").arg(i));
        QObject::connect(ai, QOverload<int>::of(&QSpinBox::valueChanged),
                         [&state, i](int v) { state.setAnalogInput(i, static_cast<int16_t>(v)); });
        inGrid->addWidget(ai, 3 + i / 4, i % 4 * 2, 1, 2);
        aiBoxes[i] = ai;
    }
    top->addWidget(inputs);

    auto *outputs = new QGroupBox(QStringLiteral("Outputs"));
    auto *outGrid = new QGridLayout(outputs);
    QLabel *doLamps[HostState::MaxLocalDigitalOutputs];
    QLabel *aoLabels[HostState::MaxLocalAnalogOutputs];
    for (int i = 0; i < HostState::MaxLocalDigitalOutputs; ++i) {
        doLamps[i] = lamp(QStringLiteral("DO%1").arg(i));
        outGrid->addWidget(doLamps[i], i / 8, i % 8);
    }
    for (int i = 0; i < HostState::MaxLocalAnalogOutputs; ++i) {
        aoLabels[i] = new QLabel;
        outGrid->addWidget(aoLabels[i], 2, i * 2, 1, 2);
    }
    top->addWidget(outputs);

    uint64_t shownIo = ~0ull;
    HostState::LocalIo io = state.localIo();
    auto showLocalIo = [&] {
        if (state.localIoGeneration() == shownIo)
            return;
        shownIo = state.localIoGeneration();
        io = state.localIo();
        for (int i = 0; i < HostState::MaxLocalDigitalInputs; ++i)
            diBoxes[i]->setVisible(i < io.digitalInputs);
        for (int i = 0; i < HostState::MaxLocalAnalogInputs; ++i)
            aiBoxes[i]->setVisible(i < io.analogInputs);
        for (int i = 0; i < HostState::MaxLocalDigitalOutputs; ++i)
            doLamps[i]->setVisible(i < io.digitalOutputs);
        for (int i = 0; i < HostState::MaxLocalAnalogOutputs; ++i)
            aoLabels[i]->setVisible(i < io.analogOutputs);
    };
    showLocalIo();

    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (finished() || stop()) {
            window.close();
            app.quit();
            return;
        }
        lcd->refresh();
        setLamp(run, state.led(1), QColor(0x30, 0xc0, 0x30));
        setLamp(stopLamp, state.led(2), QColor(0xe0, 0x40, 0x30));
        showLocalIo();
        for (int i = 0; i < io.digitalOutputs; ++i)
            setLamp(doLamps[i], state.digitalOutput(i), QColor(0x30, 0xa0, 0xe0));
        for (int i = 0; i < io.analogOutputs; ++i)
            aoLabels[i]->setText(QStringLiteral("AO%1 = %2").arg(i).arg(state.analogOutput(i)));
    });
    poll.start(50);
    const QRect other = parseRect(placement.beside);
    const QRect clear = parseRect(placement.keepClear);
    const QRect at = parseRect(placement.at);
    // Polished as shown, so that the size placed is the size it opens with.
    window.ensurePolished();
    window.adjustSize();
    const QPoint anchor = at.isValid() ? at.topLeft() : other.isValid() ? other.center() : QPoint();
    const QScreen *screen = QGuiApplication::screenAt(anchor);
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect();
    const bool place = available.isValid() && (other.isValid() || at.isValid());
    const auto placed = [&] {
        return openingPosition(other, clear, at.topLeft(), at.isValid(), available, window.frameGeometry().size());
    };
    if (place)
        window.move(placed());
    auto *reporter = new PositionReporter(&window, state, place ? std::function<QPoint()>(placed) : nullptr);
    window.show();
    // Where the frame is known once shown (without a window manager), placed with it now.
    if (place && window.frameGeometry() != window.geometry() && placed() != window.pos())
        window.move(placed());
    reporter->report();
    app.exec();
    return 0;
}
