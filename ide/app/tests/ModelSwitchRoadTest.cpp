// File > "Switch device type" from every model of the catalogue to every other, on
// the assembled IDE: a project of the first model with a Modbus device on each port
// that takes one, an expansion module where the model has them, and a latch on its
// last input and output. The switch dialog opens on the project's model; a switch
// that drops devices or modules, or leaves operands without a channel, lists them
// first: Return keeps the project as it is, Yes switches and drops what was listed.
#include "AssembledApp.h"
#include "CatalogueModels.h"
#include "RoadConfig.h"
#include "RoadDialogs.h"
#include "RoadLadder.h"
#include "RoadTemplate.h"

#include "app/ApplicationAssembly.h"
#include "config/ConfigManager.h"
#include "config/ConfigPorts.h"
#include "config/ConfigTree.h"
#include "config/ExtendIoMappingRootComponent.h"
#include "config/IoMapping.h"
#include "ladder/LdGraphicsScene.h"
#include "ladder/LdGraphicsView.h"
#include "ladder/LdNetItems.h"
#include "modbus/ModbusDevice.h"
#include "modbus/PortConfigs.h"
#include "modbus/RS485ConfigWidget.h"
#include "modbus/TcpConfigWidget.h"
#include "shell/AppManager.h"
#include "shell/MainProcessControl.h"
#include "shell/MainWindow.h"
#include "shell/NewProjectDialog.h"

#include <QComboBox>
#include <QDomDocument>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVector>

#include <string>
#include <utility>
#include <vector>

using namespace road;

namespace {

using Pair = std::pair<std::string, std::string>;

std::vector<Pair> modelPairs()
{
    std::vector<Pair> pairs;
    for (const std::string &from : catalogue::modelParams())
        for (const std::string &to : catalogue::modelParams())
            if (from != to)
                pairs.emplace_back(from, to);
    return pairs;
}

// Whether the catalogue lets the model take expansion modules.
bool takesModules(const QString &model)
{
    const QDomDocument d = catalogue::readDocument(QStringLiteral(NOXA_DIST_DIR "/devices/controller/NorvaltDevices.xml"));
    const QDomNodeList devices = d.elementsByTagName(QStringLiteral("Device"));
    for (int i = 0; i < devices.size(); ++i) {
        const QDomElement device = devices.at(i).toElement();
        if (device.attribute(QStringLiteral("Name")) == model)
            return device.firstChildElement(QStringLiteral("ExtendDevice")).attribute(QStringLiteral("IsAvailable"))
                   == QLatin1String("true");
    }
    return false;
}

ConfigManager *config() { return assembly()->control()->getAppManager()->configManager(); }

// The project's Modbus devices as "name (port)".
QStringList devices()
{
    QStringList names;
    for (RS485Config *port : config()->ports()->rs485())
        for (ModbusDevice *d : port->deviceList())
            names << QStringLiteral("%1 (%2)").arg(d->name(), port->portName());
    for (TcpConfig *port : config()->ports()->tcp())
        for (ModbusDevice *d : port->deviceList())
            names << QStringLiteral("%1 (%2)").arg(d->name(), port->portName());
    return names;
}

class ModelSwitchRoad : public ::testing::TestWithParam<Pair>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        from = QString::fromStdString(GetParam().first);
        to = QString::fromStdString(GetParam().second);
        Answers::clear();
        ASSERT_TRUE(newProjectThroughWizard(QStringLiteral("Switch"), dir.path(), from));
    }
    void TearDown() override
    {
        closeWithoutSaving();
        window()->setCurrentPage(1);
    }

    // A generic device on every port that takes one, master or client chosen on its page.
    void addDevices()
    {
        window()->setCurrentPage(0);
        const catalogue::Front front = catalogue::frontOf(from);
        for (int i = 1; i <= front.rs485; ++i) {
            const QString port = QStringLiteral("RS485-%1").arg(i);
            clickConfigItem(port);
            RS485ConfigWidget *page = visibleConfigPage<RS485ConfigWidget>();
            ASSERT_TRUE(page);
            auto *master = page->findChild<QRadioButton *>(QStringLiteral("masterRadioButton"));
            if (!master->isEnabled())
                continue;
            clickRadio(master);
            fromConfigMenu(port, QStringLiteral("Add Generic Modbus Device"));
        }
        if (front.ethernet) {
            clickConfigItem(QStringLiteral("Ethernet"));
            TcpConfigWidget *page = visibleConfigPage<TcpConfigWidget>();
            ASSERT_TRUE(page);
            auto *client = page->findChild<QRadioButton *>(QStringLiteral("clientRadioButton"));
            if (client->isEnabled()) {
                clickRadio(client);
                fromConfigMenu(QStringLiteral("Ethernet"), QStringLiteral("Add Generic Modbus Device"));
            }
        }
        if (takesModules(from)) {
            ExtendIoMappingRootComponent *modules = config()->tree()->extendRootNode();
            ASSERT_TRUE(modules);
            modules->addModule(QStringLiteral("NX-E8DI"));
        }
    }

    // A ladder program: the latch on the model's last input and output, the first input resetting it.
    void addLatch()
    {
        window()->setCurrentPage(1);
        const catalogue::Front front = catalogue::frontOf(from);
        ASSERT_TRUE(newProgram(QStringLiteral("Latch"), QStringLiteral("ldRadioButton")));
        ASSERT_TRUE(QTest::qWaitFor([] { return activeLadderView() && activeLadderView()->isVisible(); }, 5000));
        operands = QStringList{front.digitalInputs.last(), front.digitalInputs.first(), front.digitalOutputs.last()};
        drawLatch(activeLadderView(), operands[0], operands[1], operands[2]);
    }

    // File > "Switch device type" to the model; the dialog is seen to open on the project's model.
    void switchTo(const std::function<bool(QWidget *)> &lossStep)
    {
        Answers::push(QStringLiteral("save as first?"), clickButton(QMessageBox::No, &asked));
        Answers::push(QStringLiteral("switch dialog"), [this](QWidget *w) {
            auto *dialog = qobject_cast<NewProjectDialog *>(w);
            if (!dialog)
                return false;
            openedOn = dialog->findChild<QComboBox *>(QStringLiteral("comboBox"))->currentText();
            return switchModelTo(to)(w);
        });
        if (lossStep)
            Answers::push(QStringLiteral("what the switch drops"), lossStep);
        press(QStringLiteral("Switch device type"));
        ASSERT_TRUE(waitForAnswers());
    }

    QTemporaryDir dir;
    QString from, to, openedOn;
    QStringList operands, asked;
};

} // namespace

TEST_P(ModelSwitchRoad, WhatTheSwitchDropsIsListedFirstAndReturnKeepsIt)
{
    ASSERT_NO_FATAL_FAILURE(addDevices());
    ASSERT_NO_FATAL_FAILURE(addLatch());
    const QStringList before = devices();
    const bool modulesBefore = takesModules(from);
    ASSERT_EQ(config()->extendIoMappings().size(), modulesBefore ? 1 : 0);
    const QString module = modulesBefore ? config()->extendIoMappings().first()->name() : QString();

    // What goes, from the catalogue: each port of the new model keeps the first port of the
    // same permission (master, client) with its devices, the other ports go with theirs; the
    // modules where the new model takes none; the operands the new model has no channel for.
    QStringList goneDevices;
    const auto portsLeft = [&](const QString &list, const QString &tag, const QString &flag, const QString &prefix) {
        const auto flags = [&](const QString &model) {
            QList<bool> found;
            const QDomDocument d = catalogue::readDocument(
                QStringLiteral(NOXA_DIST_DIR "/devices/controller/NorvaltDevices.xml"));
            const QDomNodeList all = d.elementsByTagName(QStringLiteral("Device"));
            for (int i = 0; i < all.size(); ++i)
                if (all.at(i).toElement().attribute(QStringLiteral("Name")) == model) {
                    const QDomNodeList ports = all.at(i).firstChildElement(list).elementsByTagName(tag);
                    for (int p = 0; p < ports.size(); ++p)
                        found << (ports.at(p).toElement().attribute(flag) == QLatin1String("true"));
                }
            return found;
        };
        const QList<bool> old = flags(from), fresh = flags(to);
        QVector<bool> kept(old.size(), false);
        for (const bool wanted : fresh)
            for (int i = 0; i < old.size(); ++i)
                if (!kept[i] && old[i] == wanted) {
                    kept[i] = true;
                    break;
                }
        for (int i = 0; i < old.size(); ++i)
            if (!kept[i])
                for (const QString &device : before)
                    if (device.endsWith(QStringLiteral("(%1)").arg(prefix.isEmpty() ? QStringLiteral("Ethernet")
                                                                                    : prefix + QString::number(i + 1))))
                        goneDevices << device;
    };
    portsLeft(QStringLiteral("RS485List"), QStringLiteral("RS485"), QStringLiteral("Master"), QStringLiteral("RS485-"));
    portsLeft(QStringLiteral("TCPList"), QStringLiteral("TCP"), QStringLiteral("AllowClient"), QString());
    const bool modulesGo = modulesBefore && !takesModules(to);
    const catalogue::Front target = catalogue::frontOf(to);
    QStringList gone;
    for (const QString &device : goneDevices)
        gone << QStringLiteral("Modbus device %1 is deleted").arg(device);
    if (modulesGo)
        gone << QStringLiteral("Expansion module %1 is deleted").arg(module);
    for (const QString &operand : operands)
        if (!target.digitalInputs.contains(operand) && !target.digitalOutputs.contains(operand))
            gone << QStringLiteral("%1 is left unbound: %2 has no such channel").arg(operand, to);

    QString listed;
    int defaultButton = QMessageBox::NoButton;
    const auto readList = [&](bool yes) {
        return answerQuestion(&listed, &defaultButton, yes ? QMessageBox::Yes : QMessageBox::NoButton);
    };
    const void *opened = assembly()->control()->getAppManager();
    if (!gone.isEmpty()) {
        // Return on the list: the same project of the same model, as it was.
        ASSERT_NO_FATAL_FAILURE(switchTo(readList(false)));
        EXPECT_EQ(openedOn, from);
        EXPECT_EQ(listed, QStringLiteral("Switching to %1:\n%2\nSwitch anyway?").arg(to, gone.join('\n')));
        EXPECT_EQ(defaultButton, int(QMessageBox::No));
        EXPECT_EQ(assembly()->control()->getAppManager(), opened);
        EXPECT_EQ(assembly()->control()->getAppManager()->getDeviceTypeName(), from);
        EXPECT_EQ(devices(), before);
        EXPECT_EQ(config()->extendIoMappings().size(), 1);
        listed.clear();
    }
    // Switched: by Yes on the list, or at once when nothing goes.
    ASSERT_NO_FATAL_FAILURE(switchTo(gone.isEmpty() ? Answers::Step() : readList(true)));
    EXPECT_EQ(openedOn, from);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        MainProcessControl *control = assembly()->control();
        return control->isProjectOpen() && control->getAppManager() != opened
               && control->getAppManager()->getDeviceTypeName() == to;
    }, 30000)) << to.toStdString();
    QStringList kept = before;
    for (const QString &device : goneDevices)
        kept.removeOne(device);
    EXPECT_EQ(devices(), kept);
    EXPECT_EQ(config()->extendIoMappings().size(), modulesBefore && !modulesGo ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(EveryModelPair, ModelSwitchRoad, ::testing::ValuesIn(modelPairs()),
                         [](const ::testing::TestParamInfo<Pair> &info) {
                             return catalogue::testName(QString::fromStdString(info.param.first)) + "_to_"
                                    + catalogue::testName(QString::fromStdString(info.param.second));
                         });

// A diagram may name a channel's variable in a case of its own ("di15" for DI15): a name is
// the same in any case, and the switch to a model without that channel lists it as left unbound.
TEST(ModelSwitchNames, AChannelNamedInAnotherCaseIsListedAsLeftUnbound)
{
    // The model of the most inputs, and one that lacks its last input.
    QString from, to;
    for (const QString &model : catalogue::models())
        if (from.isEmpty()
            || catalogue::frontOf(model).digitalInputs.size() > catalogue::frontOf(from).digitalInputs.size())
            from = model;
    const QString input = catalogue::frontOf(from).digitalInputs.last();
    for (const QString &model : catalogue::models())
        if (!catalogue::frontOf(model).digitalInputs.contains(input))
            to = model;
    ASSERT_FALSE(to.isEmpty()) << "a model without " << input.toStdString();

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const road::ClosedAtEnd closed;
    const QString path = road::templateProjectOf(dir.path(), from);
    ASSERT_FALSE(path.isEmpty());
    const QString plc = dir.filePath(QStringLiteral("plc.xml"));
    QString text = road::fileText(plc);
    ASSERT_TRUE(text.contains(QStringLiteral("<expression>Timer.Q</expression>")));
    text.replace(QStringLiteral("<expression>Timer.Q</expression>"),
                 QStringLiteral("<expression>%1</expression>").arg(input.toLower()));
    QFile file(plc);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text.toUtf8()) > 0);
    file.close();
    assembly()->openFromCommandLine(path);
    ASSERT_TRUE(assembly()->control()->isProjectOpen());
    EXPECT_TRUE(assembly()->control()->getAppManager()->lossOnSwitch(to).contains(
        QStringLiteral("%1 is left unbound: %2 has no such channel").arg(input, to)))
        << assembly()->control()->getAppManager()->lossOnSwitch(to).join('\n').toStdString();
}
