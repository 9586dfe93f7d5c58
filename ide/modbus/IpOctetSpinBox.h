// One byte of an IP address (0 to 255). A typed number beyond the range is not
// dropped silently: the box says what it takes.
#pragma once

#include <QSpinBox>

class IpOctetSpinBox : public QSpinBox
{
    Q_OBJECT
public:
    explicit IpOctetSpinBox(QWidget *parent = nullptr);

    QValidator::State validate(QString &input, int &pos) const override;

    // The words shown for a refused number.
    static QString refusalText(const QString &input, int minimum, int maximum);

signals:
    void valueRefused(const QString &input);
};
