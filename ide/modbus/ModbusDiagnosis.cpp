/*
 * Builds the name, type, address and description of the four diagnosis variables of one device.
 * The port chooses the name infix and the memory areas, the device's position n chooses the
 * offsets inside them.
 */
#include "ModbusDiagnosis.h"

namespace {
// area holds the error code, failure flag and failure counter; switchArea holds the communication
// switch.
struct PortNumbers
{
    QString infix;
    int area;
    int switchArea;
};

Variable diagnosisVariable(const QString &name, const QString &type, const QString &address, const QString &description,
                           const QString &initValue)
{
    Variable v;
    v.setName(name);
    v.setType(type);
    v.setAddress(address);
    v.setDescription(description);
    v.setInitValue(initValue);
    return v;
}
} // namespace

QList<Variable> modbusDiagnosisVariables(const QString &portName, int n, bool switchFlag)
{
    // TCP is the default, so a port name other than the two RS485 ones lands here.
    PortNumbers p{QStringLiteral("TCP"), 8, 9};
    if (portName == QLatin1String("RS485-1"))
        p = {QStringLiteral("RTU"), 7, 10};
    else if (portName == QLatin1String("RS485-2"))
        p = {QStringLiteral("RTU2"), 14, 15};
    // For n = 3 on "RS485-2" this gives "ModbusRTU2Node3", which follows the prefix of each
    // variable.
    const QString node = QStringLiteral("Modbus") + p.infix + QStringLiteral("Node") + QString::number(n);
    const QString area = QString::number(p.area) + QLatin1Char('.');
    const QString code = QStringLiteral(
        "failure error code \n0:No errors \n16#1: Tx data failed \n16#2: Rx time out \n16#10-15 the received data "
        "contains errors: \n\t16#10: Invalid CRC\n\t16#11: Invalid data\n\t16#12: Invalid exception code\n\t16#14: Too "
        "many data\n\t16#15: Response not from requested slave"
        "\nWhen the MSB is 1, it indicates an exception response code (the value received corresponds to the exception "
        "response code).\nFor example:\n16#81 corresponds to exception code 1, indicating an unsupported function "
        "code.\n16#82 corresponds to exception code 2, indicating an unsupported data address.");
    // Each device takes a stride of 4 in the byte and bit numbers and 2 in the word numbers. For n
    // = 3 on "RS485-1" the addresses are %MB7.12, %MX7.13 and %MW7.7, while the switch is %MX10.3.
    // The multipliers depend on one another: changing one alone would break the layout. Only the
    // switch gets an initial value.
    return {diagnosisVariable(QStringLiteral("errcode") + node, QStringLiteral("BYTE"),
                              QStringLiteral("%MB") + area + QString::number(4 * n), code, QString()),
            diagnosisVariable(QStringLiteral("miss") + node, QStringLiteral("BOOL"),
                              QStringLiteral("%MX") + area + QString::number(4 * n + 1),
                              QStringLiteral("Communication Failure"), QString()),
            diagnosisVariable(QStringLiteral("missCnt") + node, QStringLiteral("UINT"),
                              QStringLiteral("%MW") + area + QString::number(2 * n + 1),
                              QStringLiteral("Communication Failure Statistics"), QString()),
            diagnosisVariable(QStringLiteral("switch") + node, QStringLiteral("BOOL"),
                              QStringLiteral("%MX") + QString::number(p.switchArea) + QLatin1Char('.') + QString::number(n),
                              QStringLiteral("Communication Switch,default is TRUE,disconnect communication when write FAlSE."),
                              switchFlag ? QStringLiteral("1") : QStringLiteral("0"))};
}
