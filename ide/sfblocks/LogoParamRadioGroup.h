// A choice among radio buttons, stored as the checked button's text.
#pragma once

#include <QBoxLayout>
#include <QFrame>

#include "ILogoParam.h"

class QButtonGroup;
class QRadioButton;

// The layout, the group and the buttons are children of the frame, so Qt deletes them with it.
class LogoParamRadioGroup : public QFrame, public ILogoParam
{
    Q_OBJECT
public:
    explicit LogoParamRadioGroup(QWidget *parent = nullptr);
    void setDirection(QBoxLayout::Direction direction);
    void addButtons(const QStringList &texts);
    void setValue(const QString &text) override;
    QString value() const override;
    void restoreDefault() override;

private:
    QBoxLayout *m_layout;
    QButtonGroup *m_group;
    // In the order added: the first one is the fallback of restoreDefault and also wins when two
    // texts are equal.
    QList<QRadioButton *> m_buttons;
};
