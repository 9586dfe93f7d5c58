// What the link and commissioning tests share: waiting with the IDE's events
// running (its link answers on the GUI thread) and finding parameters by name.
#pragma once

#include "config/CommissioningCategoryNode.h"
#include "config/ConfigParamComponent.h"
#include "config/ConfigParamModel.h"
#include "shell/ModbusSetting.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QString>

#include <functional>

inline bool waitUntil(const std::function<bool()> &done, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// The link dialog answered as a user who picks TCP to 127.0.0.1 at the port.
inline std::function<bool(ModbusSetting *)> tcpLinkTo(quint16 port)
{
    return [port](ModbusSetting *setting) {
        setting->isTcp = true;
        setting->tcpAddress = QStringLiteral("127.0.0.1");
        setting->tcpPort = port;
        return true;
    };
}

inline ConfigParamComponent *componentNamed(ConfigParamComponent *from, const QString &name)
{
    if (from->node()->name == name)
        return from;
    for (ConfigParamComponent *c : from->children())
        if (ConfigParamComponent *found = componentNamed(c, name))
            return found;
    return nullptr;
}

inline int rowNamed(ConfigParamModel *model, const QString &name)
{
    for (int r = 0; r < model->rowCount(); ++r)
        if (model->index(r, ConfigParamModel::NameColumn).data().toString() == name)
            return r;
    return -1;
}

// Kordaview run headless on a free port of its own; started once its Modbus
// server takes a connection (it listens after the firmware has started).
struct KordaviewOnFreePort
{
    QTemporaryDir data;
    QProcess host;
    quint16 port = 0;

    bool start()
    {
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost, 0))
            return false;
        port = probe.serverPort();
        probe.close();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("NOXA_SIM_MODBUS_PORT"), QString::number(port));
        host.setProcessEnvironment(env);
        host.setProcessChannelMode(QProcess::MergedChannels);
        host.start(QStringLiteral(NOXA_DIST_DIR "/simulation/Kordaview"),
                   {QStringLiteral("noxa1"), QStringLiteral(NOXA_DIST_DIR "/simulation/noxa1/Kordasim.dll"), data.path(),
                    QStringLiteral("--headless")});
        if (!host.waitForStarted(30000))
            return false;
        return waitUntil(
            [this] {
                QTcpSocket s;
                s.connectToHost(QHostAddress::LocalHost, port);
                return s.waitForConnected(200);
            },
            60000);
    }
};
