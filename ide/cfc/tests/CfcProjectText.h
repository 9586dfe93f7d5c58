// Project documents around one program "main" with a 20 ms task, for the tests
// that take a CFC body through the converter and the simulator.
#pragma once

#include <QString>

namespace cfctest {

// The blinker's variables: Lamp on %QX0.0, Pulse and the TON instance Timer.
inline const char BlinkerVariables[] = R"(
   <variable name="Lamp" address="%QX0.0"><type><BOOL/></type></variable>
   <variable name="Pulse"><type><BOOL/></type></variable>
   <variable name="Timer"><type><derived name="TON"/></type></variable>
  )";

inline QString programProject(const QString &localVariables, const QString &body)
{
    return QStringLiteral(R"(<project xmlns="http://www.plcopen.org/xml/tc6_0201" xmlns:xhtml="http://www.w3.org/1999/xhtml">
 <fileHeader/><contentHeader/><types><dataTypes/><pous>
  <pou pouType="program" name="main"><interface><localVars>)")
        + localVariables + QStringLiteral("</localVars></interface><body>") + body
        + QStringLiteral(R"(</body></pou></pous></types>
 <instances><configurations><configuration name="Config0"><resource name="Res0">
  <task interval="T#20ms" name="task0" priority="0"><pouInstance name="instance0" typeName="main"/></task>
 </resource></configuration></configurations></instances>
</project>)");
}

} // namespace cfctest
