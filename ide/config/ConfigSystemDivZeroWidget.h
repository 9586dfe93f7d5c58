// The division-by-zero settings page: what a division by zero does and what the
// outputs do when the controller stops; each choice goes straight into the configuration.
#pragma once

#include <QFrame>

class ConfigTreeServices;
class QRadioButton;

class ConfigSystemDivZeroWidget : public QFrame
{
    Q_OBJECT
public:
    ConfigSystemDivZeroWidget(ConfigTreeServices *config, quint8 divZeroCtrl, quint8 systemStopOut,
                              QWidget *parent = nullptr);

    QRadioButton *stopRunButton() const { return m_stopRun; }
    QRadioButton *keepRunButton() const { return m_keepRun; }
    QRadioButton *lastValueButton() const { return m_lastValue; }
    QRadioButton *defaultValueButton() const { return m_defaultValue; }

public slots:
    void stopRunRadioButtonchecked(bool checked);
    void keepRunRadioButtonChecked(bool checked);
    void lastValueRadioButtonChecked(bool checked);
    void defaultValueRadioButtonChecked(bool checked);

private:
    ConfigTreeServices *m_config;
    QRadioButton *m_stopRun;
    QRadioButton *m_keepRun;
    QRadioButton *m_lastValue;
    QRadioButton *m_defaultValue;
};
