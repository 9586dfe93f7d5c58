#include "simwindow.h"
#include "windowplacement.h"

#include <QApplication>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionButton>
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
#include <QWindow>

#include <memory>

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

// A click on the control as the user makes it: pressed and released on the spot a
// click lands (a check box's box), refused when the window does not show it.
std::string clickControl(QWidget *window, const QString &name)
{
    auto *control = window->findChild<QWidget *>(name);
    if (control == nullptr)
        return "the window has no " + name.toStdString();
    if (!window->isVisible() || !control->isVisible() || !control->isEnabled())
        return "the window does not show " + name.toStdString();
    QPoint at = control->rect().center();
    if (auto *box = qobject_cast<QCheckBox *>(control)) {
        QStyleOptionButton option;
        option.initFrom(box);
        at = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box).center();
    }
    const QPoint global = control->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(control, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(control, &release);
    return std::string();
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

    // The LCD and its keys only on a front that has them; the LEDs on every one.
    const bool hasLcd = state.hasLcd();
    auto *lcd = hasLcd ? new LcdView(state) : nullptr;
    auto *leds = new QHBoxLayout;
    QLabel *run = lamp(QStringLiteral("RUN"));
    QLabel *stopLamp = lamp(QStringLiteral("STOP"));
    if (lcd)
        leds->addWidget(lcd);
    QBoxLayout *ledBox = hasLcd ? static_cast<QBoxLayout *>(new QVBoxLayout) : new QHBoxLayout;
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
        if (!hasLcd)
            break;
        auto *b = new QPushButton(QString::fromLatin1(k.name));
        b->setObjectName(QString::fromLatin1(k.name));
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
        di->setObjectName(di->text());
        QObject::connect(di, &QCheckBox::toggled, [&state, i](bool on) { state.setDigitalInput(i, on); });
        inGrid->addWidget(di, i / 8, i % 8);
        diBoxes[i] = di;
    }
    for (int i = 0; i < HostState::MaxLocalAnalogInputs; ++i) {
        auto *ai = new QSpinBox;
        ai->setRange(-32768, 32767);
        ai->setPrefix(QStringLiteral("AI%1 ").arg(i));
        ai->setObjectName(QStringLiteral("AI%1").arg(i));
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
        doLamps[i]->setObjectName(doLamps[i]->text());
        outGrid->addWidget(doLamps[i], i / 8, i % 8);
    }
    for (int i = 0; i < HostState::MaxLocalAnalogOutputs; ++i) {
        aoLabels[i] = new QLabel;
        aoLabels[i]->setObjectName(QStringLiteral("AO%1").arg(i));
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
        // What the front shows, for whoever drives the window.
        state.printLine("SHOWS lcd " + std::to_string(lcd ? 1 : 0) + " keys "
                        + std::to_string(window.findChildren<QPushButton *>().size()) + " di "
                        + std::to_string(io.digitalInputs) + " do " + std::to_string(io.digitalOutputs) + " ai "
                        + std::to_string(io.analogInputs) + " ao " + std::to_string(io.analogOutputs));
    };
    showLocalIo();

    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (finished() || stop()) {
            window.close();
            app.quit();
            return;
        }
        if (lcd)
            lcd->refresh();
        setLamp(run, state.led(1), QColor(0x30, 0xc0, 0x30));
        setLamp(stopLamp, state.led(2), QColor(0xe0, 0x40, 0x30));
        showLocalIo();
        // Clicks asked on the command input, in the window's own thread.
        for (const std::string &name : state.takeClicks()) {
            const std::string refused = clickControl(&window, QString::fromStdString(name));
            if (!refused.empty())
                state.printLine("ERROR cannot click " + name + ": " + refused);
        }
        for (int i = 0; i < io.digitalOutputs; ++i)
            setLamp(doLamps[i], state.digitalOutput(i), QColor(0x30, 0xa0, 0xe0));
        for (int i = 0; i < io.analogOutputs; ++i)
            aoLabels[i]->setText(QStringLiteral("AO%1 = %2").arg(i).arg(state.analogOutput(i)));
    });
    poll.start(50);
    // Polished as shown, so that the size placed is the size it opens with.
    window.ensurePolished();
    window.adjustSize();
    // Kept above the window it belongs to, as that window's own dialog, so that a
    // click into that one does not bury it; closed, it still ends the host.
    std::unique_ptr<QWindow> above;
    if (!placement.above.empty()) {
        bool ok = false;
        const WId id = QString::fromStdString(placement.above).toULongLong(&ok);
        // Only a window system that knows other programs' windows has one to stay above.
        if (ok && id != 0 && QGuiApplication::platformName() == QLatin1String("xcb"))
            above.reset(QWindow::fromWinId(id));
        if (above) {
            window.setWindowFlags(Qt::Dialog);
            window.winId();
            window.windowHandle()->setTransientParent(above.get());
        }
    }
    auto *placer = new WindowPlacement(&window, placement, [&state](const std::string &line) { state.printLine(line); });
    placer->placeBeforeShow();
    window.show();
    placer->shown();
    app.exec();
    state.setWindowOpen(false);
    return 0;
}
