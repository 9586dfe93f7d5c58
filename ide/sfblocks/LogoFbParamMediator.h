// The block-type keys of the special-function blocks, in four tables that
// select the parameter frame.
#pragma once

#include <QMap>
#include <QObject>

class LogoFbParamMediator : public QObject
{
    Q_OBJECT
public:
    static LogoFbParamMediator *instance();
    static const QMap<QString, int> &timerKeys();
    static const QMap<QString, int> &counterKeys();
    static const QMap<QString, int> &relayKeys();
    static const QMap<QString, int> &analogKeys();
    // all 31 keys
    static QStringList allKeys();
};
