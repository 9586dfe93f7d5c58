// The controller models of the program folder's catalogue as the tests take them,
// read from its files and not through the IDE: every model of the device
// information file, and of each its front as the controller catalogue gives it
// (local IO by kind, the LCD). A model added to the files is in every table.
#pragma once

#include <gtest/gtest.h>

#include <QDomDocument>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <cctype>
#include <functional>
#include <string>
#include <vector>

namespace catalogue {

struct Front
{
    QStringList digitalInputs, digitalOutputs;
    int analogInputs = 0, analogOutputs = 0;
    int rs485 = 0, ethernet = 0;
    bool lcd = false;
};

inline QDomDocument readDocument(const QString &path)
{
    QDomDocument d;
    QFile f(path);
    if (f.open(QIODevice::ReadOnly))
        d.setContent(&f);
    return d;
}

// The models of "/cfg/DeviceInfo.xml", by the name the IDE knows them under, in file order.
inline QStringList models(const QString &programFolder = QStringLiteral(NOXA_DIST_DIR))
{
    QStringList names;
    const QDomDocument d = readDocument(programFolder + QStringLiteral("/cfg/DeviceInfo.xml"));
    for (QDomElement e = d.documentElement().firstChildElement(QStringLiteral("DeviceInfo")); !e.isNull();
         e = e.nextSiblingElement(QStringLiteral("DeviceInfo")))
        names << e.attribute(QStringLiteral("norvalt"));
    return names;
}

// The model's entry of "/devices/controller/NorvaltDevices.xml"; an empty front when it has none.
inline Front frontOf(const QString &model, const QString &programFolder = QStringLiteral(NOXA_DIST_DIR))
{
    Front front;
    const QDomDocument d = readDocument(programFolder + QStringLiteral("/devices/controller/NorvaltDevices.xml"));
    const QDomNodeList devices = d.elementsByTagName(QStringLiteral("Device"));
    for (int i = 0; i < devices.size(); ++i) {
        const QDomElement device = devices.at(i).toElement();
        if (device.attribute(QStringLiteral("Name")) != model)
            continue;
        front.lcd = device.firstChildElement(QStringLiteral("LCD")).attribute(QStringLiteral("IsAvailable"))
                    == QLatin1String("true");
        front.rs485 = device.firstChildElement(QStringLiteral("RS485List")).elementsByTagName(QStringLiteral("RS485")).size();
        front.ethernet = device.firstChildElement(QStringLiteral("TCPList")).elementsByTagName(QStringLiteral("TCP")).size();
        const QDomElement io = device.firstChildElement(QStringLiteral("LocalIO"));
        for (QDomElement e = io.firstChildElement(QStringLiteral("IO")); !e.isNull();
             e = e.nextSiblingElement(QStringLiteral("IO"))) {
            const QString type = e.attribute(QStringLiteral("Type"));
            if (type.startsWith(QLatin1String("DI")))
                front.digitalInputs << e.attribute(QStringLiteral("Name"));
            else if (type.startsWith(QLatin1String("DO")))
                front.digitalOutputs << e.attribute(QStringLiteral("Name"));
            else if (type.startsWith(QLatin1String("AI")))
                ++front.analogInputs;
            else if (type.startsWith(QLatin1String("AO")))
                ++front.analogOutputs;
        }
    }
    return front;
}

// A model's name as a test's name takes it.
inline std::string testName(const QString &model)
{
    std::string name = model.toStdString();
    for (char &c : name)
        if (!isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

// The models as the values of a test parameterised by model; with a test, those whose front passes it.
inline std::vector<std::string> modelParams(const std::function<bool(const Front &)> &takes = {})
{
    std::vector<std::string> names;
    for (const QString &m : models())
        if (!takes || takes(frontOf(m)))
            names.push_back(m.toStdString());
    return names;
}

// A test of one model of the catalogue, the model its parameter: its name, its front and
// a folder of the test's own.
class ModelTest : public ::testing::TestWithParam<std::string>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        model = QString::fromStdString(GetParam());
        front = frontOf(model);
    }

    QTemporaryDir dir;
    QString model;
    Front front;
};

} // namespace catalogue
