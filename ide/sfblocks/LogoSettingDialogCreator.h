// Makes the "Set Param" dialog of a special-function block type, once per
// type for the whole run; the dialogs go when the application quits.
#pragma once

#include <QMap>
#include <QObject>

class LogoParamSettingDialog;
class iLogoFb;

class LogoSettingDialogCreator : public QObject
{
    Q_OBJECT
public:
    static LogoSettingDialogCreator *instance();

    // the block type's dialog filled from the block, or null for a type without one
    LogoParamSettingDialog *createDialog(iLogoFb *block);
    // the dialog of a block-type key (exact spelling), built on the first request
    LogoParamSettingDialog *dialogForType(const QString &key);

    LogoParamSettingDialog *createTimerDialog(const QString &key);
    LogoParamSettingDialog *createCounterDialog(const QString &key);
    LogoParamSettingDialog *createRelayDialog(const QString &key);
    LogoParamSettingDialog *createAnalogDialog(const QString &key);

    // deletes every cached dialog
    void clear();

private:
    LogoSettingDialogCreator();
    QMap<QString, LogoParamSettingDialog *> m_cache;
};
