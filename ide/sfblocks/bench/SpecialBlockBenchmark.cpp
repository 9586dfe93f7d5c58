// The "Set Param" dialog of a weekly timer opened 1000 times for a block with
// all 40 settings, and 500 special-function blocks painted with their values;
// each beside the same work done plainly (the 40 values put straight into the
// widgets; 500 plain blocks painted).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QPainter>
#include <QSpinBox>
#include <memory>

#include "cfc/tests/CfcTestSupport.h"
#include "cfc/LogoFbElement.h"
#include "sfblocks/LogoParamSettingDialog.h"
#include "sfblocks/LogoSettingDialogCreator.h"
#include "sfblocks/iLogoFb.h"

namespace {

// A block with a fixed type and name and a plain map of values. The type name selects the weekly
// timer's dialog in the creator, and setInstanceName does nothing, so the block stays the same
// through all the runs.
class Block : public iLogoFb
{
public:
    QString blockTypeName() const override { return QStringLiteral("Weekly_Timer"); }
    QString instanceName() const override { return QStringLiteral("week1"); }
    QMap<QString, QString> &initValues() override { return values; }
    void setInstanceName(const QString &) override { }
    QMap<QString, QString> values;
};

// Each of the three cams gets 7 days, 4 times and 2 disable flags, which is 13 values; three cams
// make 39, and PulseOut_EN is the 40th.
Block weeklyBlock()
{
    Block b;
    const QStringList days {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
    for (int c = 1; c <= 3; ++c) {
        // Cams 1 and 3 have all days on and cam 2 has them off, so both states of the check boxes
        // occur.
        for (const QString &d : days)
            b.values.insert(QStringLiteral("%1_Cams%2").arg(d).arg(c), c % 2 ? "true" : "false");
        // The four times of a cam are equal: 7, 14 or 21 for cams 1, 2 and 3.
        for (const char *k : {"OnTimeHours", "OnTimeMinutes", "OffTimeHours", "OffTimeMinutes"})
            b.values.insert(QStringLiteral("%1_Cams%2").arg(k).arg(c), QString::number(7 * c));
        b.values.insert(QStringLiteral("OnTimeDisabled_Cams%1").arg(c), "false");
        b.values.insert(QStringLiteral("OffTimeDisabled_Cams%1").arg(c), c == 2 ? "true" : "false");
    }
    b.values.insert(QStringLiteral("PulseOut_EN"), "true");
    return b;
}

// Measures the full path through the creator: find the dialog, load the 40 values, read them back
// into the block. The dialog is not shown, so fitting and painting are not counted. Its
// construction falls only on the first request for the type; the later ones take it from the
// cache.
void BM_WeeklyTimerDialog1000Openings(benchmark::State &state)
{
    Block b = weeklyBlock();
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            LogoParamSettingDialog *d = LogoSettingDialogCreator::instance()->createDialog(&b);
            // keepName is true, so only the parameter values are written back.
            d->saveTo(&b, true);
        }
    }
}
BENCHMARK(BM_WeeklyTimerDialog1000Openings)->Unit(benchmark::kMillisecond);

// The lower bound for the benchmark above: the same dialog and values, but with the widgets
// already found and no lookup by parameter name in the timed part.
void BM_WeeklyTimerDialog1000OpeningsFloor(benchmark::State &state)
{
    Block b = weeklyBlock();
    LogoParamSettingDialog *d = LogoSettingDialogCreator::instance()->dialogForType(b.blockTypeName());
    QList<QPair<QCheckBox *, QString>> checks;
    QList<QPair<QSpinBox *, QString>> spins;
    // The widgets are found by object name, such as "checkBox_Monday_Cams1", before timing starts.
    // A key with neither kind of widget is left out of the work.
    for (auto it = b.values.cbegin(); it != b.values.cend(); ++it) {
        if (auto *c = d->findChild<QCheckBox *>("checkBox_" + it.key()))
            checks << qMakePair(c, it.value());
        else if (auto *s = d->findChild<QSpinBox *>("spinBox_" + it.key()))
            spins << qMakePair(s, it.value());
    }
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            for (auto &c : checks)
                c.first->setChecked(c.second == QLatin1String("true"));
            // Called through QSpinBox, this is the integer setter, so the text parsing of the
            // parameter widgets is bypassed.
            for (auto &s : spins)
                s.first->setValue(s.second.toInt());
            // The values are read back as saveTo would do; DoNotOptimize keeps the compiler from
            // dropping reads whose results are not used.
            for (auto &c : checks)
                benchmark::DoNotOptimize(c.first->isChecked());
            for (auto &s : spins)
                benchmark::DoNotOptimize(s.first->value());
        }
    }
}
BENCHMARK(BM_WeeklyTimerDialog1000OpeningsFloor)->Unit(benchmark::kMillisecond);

// 500 blocks in rows of 20, painted with the scene's foreground pass
void paintBlocks(benchmark::State &state, bool special)
{
    // The scene is built once outside the timed loop, so only painting is measured. Both kinds of
    // block use the same grid and the same loop, which makes the two results comparable.
    QDomDocument document;
    document.setContent(QStringLiteral("<project><FBD/></project>"));
    std::unique_ptr<CFCManager> manager(
        CFCManager::createFromXml(document.documentElement().firstChildElement(), nullptr, shippedCatalogue()));
    const BlockDescription d = shippedCatalogue()->blockDescription(special ? "Analog_Amplifier" : "TON");
    for (int i = 0; i < 500; ++i) {
        CfcBlockElement *b = CfcBlockElement::create(d, QStringLiteral("b%1").arg(i));
        manager->scene()->addElement(b, -1);
        // Block 25 lands at x 1000, y 120; the last one, 499, at x 3800, y 2880, which is why the
        // image is 4000 by 3000.
        b->setPos(200 * (i % 20), 120 * (i / 20));
    }
    QImage image(4000, 3000, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&image);
        manager->scene()->render(&painter);
        // The parameter values are drawn by an explicit call after the scene is rendered. Items
        // that are not a LogoFbElement cost only the cast.
        for (QGraphicsItem *item : manager->scene()->items())
            if (auto *logo = dynamic_cast<LogoFbElement *>(item))
                logo->drawParamValues(&painter);
    }
    manager.reset();
    // No event loop runs here, so objects waiting in deleteLater are deleted by hand, after the
    // manager has gone; otherwise they would pile up into the next run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void BM_Paint500SpecialBlocks(benchmark::State &state) { paintBlocks(state, true); }
BENCHMARK(BM_Paint500SpecialBlocks)->Unit(benchmark::kMillisecond);

void BM_Paint500SpecialBlocksFloor(benchmark::State &state) { paintBlocks(state, false); }
BENCHMARK(BM_Paint500SpecialBlocksFloor)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Must come first: widgets need a QApplication, and the creator connects its clean-up to it on
    // first use.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
