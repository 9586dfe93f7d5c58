#!/usr/bin/env python3
"""Writes the stand-in device data files below platform/data (run from the repository root)."""
import os

AI_SIGNALS = ["0-10V", "0-20mA", "4-20mA", "PT100", "PT1000", "NTC_10K(3950)"]
AO_SIGNALS = ["0-10V", "4-20mA", "0-20mA"]

MODELS = [
    # name, series folder, description, rs485 ports (master, slave), tcp ports, lcd, expansion, di, do, ai, ao, memory
    dict(name="NOXA-1DN-08042", tessun="TS1-08042", folder="noxa1", spec="NOXA-1 compact controller",
         rs485=[("true", "true")], tcp=[], lcd=False, ext=False, di=8, do=4, ai=2, ao=0, fdi=2,
         prog="64KB", data="16KB", retain="2KB", fw="NX1-HC32F460", power="24VDC",
         comm="1 x RS485"),
    dict(name="NOXA-2DE-16124", tessun="TS2-16124", folder="noxa2", spec="NOXA-2 controller with LCD and Ethernet",
         rs485=[("true", "true"), ("true", "true")], tcp=[("true",)], lcd=True, ext=True, di=16, do=12, ai=4, ao=2,
         fdi=4, prog="256KB", data="64KB", retain="8KB", fw="NX2-HC32F4A0", power="24VDC",
         comm="2 x RS485, 1 x Ethernet"),
    dict(name="NOXA-3DE-24164", tessun="TS3-24164", folder="noxa3", spec="NOXA-3 controller with LCD and Ethernet",
         rs485=[("true", "true"), ("false", "true")], tcp=[("true",)], lcd=True, ext=True, di=24, do=16, ai=4, ao=4,
         fdi=4, prog="512KB", data="128KB", retain="16KB", fw="NX3-HC32F4A0", power="85-265VAC",
         comm="2 x RS485, 1 x Ethernet"),
    # The simulator's own CPU: 8 AI (each may read a DI), 8 DI of which 4 fast, 4 AO, 8 DO of which 2 fast.
    dict(name="NOXA-3DY-16120", tessun="TS3-16120", folder="noxa3", spec="NOXA-3 controller with fast IO",
         rs485=[("true", "true"), ("true", "true")], tcp=[("true",)], lcd=True, ext=True, di=8, do=8, ai=8, ao=4,
         fdi=4, fdo=2, ai_signals=AI_SIGNALS + ["DI"], prog="512KB", data="128KB", retain="16KB",
         fw="NX3-HC32F4A0", power="24VDC", comm="2 x RS485, 1 x Ethernet"),
]

MODULES = [
    dict(name="NX-E8DI", tessun="TSE-8DI", id=0x11, desc="Expansion module, 8 digital inputs", di=8),
    dict(name="NX-E8DO", tessun="TSE-8DO", id=0x12, desc="Expansion module, 8 relay outputs", do=8),
    dict(name="NX-E8DIO", tessun="NA", id=0x13, desc="Expansion module, 4 digital inputs and 4 digital outputs",
         di=4, do=4),
    dict(name="NX-E4AI", tessun="TSE-4AI", id=0x21, desc="Expansion module, 4 analog inputs", ai=4),
    dict(name="NX-E2AO", tessun="TSE-2AO", id=0x22, desc="Expansion module, 2 analog outputs", ao=2),
]


def io_lines(d, indent, local):
    out = []
    pad = " " * indent
    fdi = d.get("fdi", 0) if local else 0
    for i in range(d.get("di", 0)):
        if i < fdi:
            out.append(f'{pad}<IO Type="DI(FDI)" Name="DI{i}" DataType="BOOL" Description="Digital input {i}, fast input">')
            out.append(f'{pad}    <SupportSignal>DI</SupportSignal>')
            out.append(f'{pad}    <SupportSignal>FDI</SupportSignal>')
            out.append(f'{pad}</IO>')
        else:
            out.append(f'{pad}<IO Type="DI" Name="DI{i}" DataType="BOOL" Description="Digital input {i}"/>')
    fdo = d.get("fdo", 0) if local else 0
    for i in range(d.get("do", 0)):
        if i < fdo:
            out.append(f'{pad}<IO Type="DO(FDO)" Name="DO{i}" DataType="BOOL" Description="Digital output {i}, fast output">')
            out.append(f'{pad}    <SupportSignal>DO</SupportSignal>')
            out.append(f'{pad}    <SupportSignal>FDO</SupportSignal>')
            out.append(f'{pad}</IO>')
        else:
            out.append(f'{pad}<IO Type="DO" Name="DO{i}" DataType="BOOL" Description="Digital output {i}"/>')
    for i in range(d.get("ai", 0)):
        extra = ' DefaultValue="0" maxValue="10000" minValue="0"' if local else ""
        out.append(f'{pad}<IO Type="AI" Name="AI{i}" DataType="INT" Description="Analog input {i}"{extra}>')
        for s in d.get("ai_signals", AI_SIGNALS):
            out.append(f'{pad}    <SupportSignal>{s}</SupportSignal>')
        out.append(f'{pad}</IO>')
    for i in range(d.get("ao", 0)):
        extra = ' DefaultValue="0" maxValue="10000" minValue="0"' if local else ""
        out.append(f'{pad}<IO Type="AO" Name="AO{i}" DataType="INT" Description="Analog output {i}"{extra}>')
        for s in AO_SIGNALS:
            out.append(f'{pad}    <SupportSignal>{s}</SupportSignal>')
        out.append(f'{pad}</IO>')
    return out


def controller_catalogue():
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', "<NorvaltDevices>", "    <Devices>"]
    for m in MODELS:
        lines.append(f'        <Device Name="{m["name"]}" Description="{m["spec"]}">')
        lines.append("            <RS485List>")
        for master, slave in m["rs485"]:
            lines.append(f'                <RS485 Master="{master}" Slave="{slave}"/>')
        lines.append("            </RS485List>")
        if m["tcp"]:
            lines.append("            <TCPList>")
            for (client,) in m["tcp"]:
                lines.append(f'                <TCP AllowClient="{client}"/>')
            lines.append("            </TCPList>")
        else:
            lines.append("            <TCPList/>")
        lines.append(f'            <LCD IsAvailable="{"true" if m["lcd"] else "false"}"/>')
        lines.append(f'            <ExtendDevice IsAvailable="{"true" if m["ext"] else "false"}"/>')
        lines.append("            <LocalIO>")
        lines += io_lines(m, 16, True)
        lines.append("            </LocalIO>")
        lines.append("        </Device>")
    lines += ["    </Devices>", "</NorvaltDevices>", ""]
    return "\n".join(lines)


def extension_catalogue():
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', "<NorvaltExtendDevices>", "    <Devices>"]
    for d in MODULES:
        lines.append(f'        <Device Name="{d["name"]}" Description="{d["desc"]}">')
        lines.append("            <IOs>")
        lines += io_lines(d, 16, False)
        lines.append("            </IOs>")
        lines.append("        </Device>")
    lines += ["    </Devices>", "</NorvaltExtendDevices>", ""]
    return "\n".join(lines)


def device_info():
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', "<DeviceInfos>"]
    for m in MODELS:
        lines.append(f'    <DeviceInfo velkor="{m["name"]}" norvalt="{m["name"]}" tessun="{m["tessun"]}">')
        lines.append(f'        <simulation folder="{m["folder"]}"/>')
        lines.append(f'        <FwCheck fileType="{m["fw"]}"/>')
        lines.append(f'        <ProgramMemory>{m["prog"]}</ProgramMemory>')
        lines.append(f'        <DataMemory>{m["data"]}</DataMemory>')
        lines.append(f'        <PowerOffRetain>{m["retain"]}</PowerOffRetain>')
        lines.append(f'        <SupportExtension isSupper="{"true" if m["ext"] else "false"}"/>')
        io = f'{m["di"]} DI, {m["do"]} DO, {m["ai"]} AI' + (f', {m["ao"]} AO' if m["ao"] else "")
        lines.append("        <Describe>")
        lines.append(f'            <specDescribe content="{m["spec"]}"/>')
        lines.append(f'            <InputPower content="{m["power"]}"/>')
        if m["lcd"]:
            lines.append('            <Display content="128x64 LCD"/>')
        lines.append(f'            <IoSupper content="{io}"/>')
        lines.append(f'            <CommInfterface content="{m["comm"]}"/>')
        lines.append("        </Describe>")
        lines.append("    </DeviceInfo>")
    lines += ["</DeviceInfos>", ""]
    return "\n".join(lines)


def simulation_extensions():
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', "<ExtendDevices>"]
    for d in MODULES:
        kinds = []
        for k in ("di", "do", "ai", "ao"):
            if d.get(k):
                kinds.append(f'{k}="{d[k]}"')
        lines.append(f'    <DeviceInfo modelId="0x{d["id"]:02X}" velkor="{d["name"]}" norvalt="{d["name"]}" '
                     f'tessun="{d["tessun"]}" {" ".join(kinds)}/>')
    lines += ["</ExtendDevices>", ""]
    return "\n".join(lines)


# A parameter the simulated controller serves at a register (holding registers unless another area is
# given), and one it serves at none.
def served(address, writable=True, partition=4):
    return f' Address="{address}" Parition="{partition}" Writable="{"true" if writable else "false"}"'


UNSERVED = ' Writable="false" Descrip="Not served by the controller online: read-only when commissioning"'


def param(name, dtype="UINT8", display="DEC", default=None, options=None, address=None, extra="", writable=False,
          tail=""):
    attrs = f'Name="{name}" DataType="{dtype}" DisplayType="{display}"'
    if default is not None:
        attrs += f' Default="{default}"'
    if address is not None:
        attrs += f' Address="{address}" Parition="4"'
    if writable:
        attrs += ' Writable="true"'
    attrs += extra + tail
    if not options:
        return [f"<Param {attrs}/>"]
    out = [f"<Param {attrs}>", "    <ValueOptionList>"]
    out += [f'        <Option value="{v}" name="{n}"/>' for v, n in options]
    out += ["    </ValueOptionList>", "</Param>"]
    return out


def serial_section(name, number, suffix, base):
    # The firmware's serial node: Proto, Addr, DataBit, StopBit, Parity, Baud, then 32 reserved bytes;
    # the six are written online from the commissioning page.
    body = []
    body += param(f"Proto_{suffix}", display="Enum", default=1,
                  options=[(0, "0=Modbus Slave"), (1, "1=Modbus Master")], address=base, writable=True)
    body += param(f"Addr_{suffix}", default=1, address=base + 1, writable=True, extra=' Min="0" Max="255"')
    body += param(f"DataBit_{suffix}", default=8, address=base + 2, writable=True, extra=' Min="7" Max="8"')
    body += param(f"StopBit_{suffix}", default=1, address=base + 3, writable=True, extra=' Min="1" Max="2"')
    body += param(f"Parity_{suffix}", display="Enum", default=0, address=base + 4, writable=True,
                  options=[(0, "0=Null"), (1, "1=Odd"), (2, "2=Even")])
    body += param(f"Baud_{suffix}", display="Enum", default=0, address=base + 5, writable=True,
                  options=[(0, "0=9600"), (1, "1=19200"), (2, "2=38400"), (3, "3=57600"), (4, "4=115200")])
    body.append('<PlaceHolder ByteCount="32"/>')
    return section(name, number, body)


def section(name, number, body, extra=""):
    out = [f'<ParaCategory Name="{name}" MainSectionIndex="{number}"{extra}>']
    out += ["    " + line for line in body]
    out.append("</ParaCategory>")
    return out


def category(name, children):
    out = [f'<ParaCategory Name="{name}">']
    out += ["    " + line for line in children]
    out.append("</ParaCategory>")
    return out


def ip_params(prefix, octets):
    out = []
    for i, v in enumerate(octets):
        out += param(f"{prefix}{i + 1}", default=v, tail=UNSERVED)
    return out


def clock_params():
    # The controller's clock block: the time read at 10600 to 10606, the setting at 10608 to 10613,
    # applied by a non-zero 10614.
    never = ' Download="false"'
    out = []
    for i, part in enumerate(["Year", "Month", "Day", "Weekday", "Hour", "Minute", "Second"]):
        out += param(f"Clock_{part}", "UINT16", extra=never,
                     tail=served(10600 + i, False) + (' Descrip="The controller\'s clock"' if i == 0 else ""))
    limits = [("Year", 2000, 2099), ("Month", 1, 12), ("Day", 1, 31), ("Hour", 0, 23), ("Minute", 0, 59),
              ("Second", 0, 59)]
    for i, (part, low, high) in enumerate(limits):
        out += param(f"SetClock_{part}", "UINT16", extra=f' Min="{low}" Max="{high}"' + never,
                     tail=served(10608 + i)
                     + (' Descrip="The clock to set: write the six values, then Apply"' if i == 0 else ""))
    out += param("SetClock_Apply", "UINT16", display="Enum", options=[(0, "0=Wait"), (1, "1=Apply")], extra=never,
                 tail=served(10614) + ' Descrip="1 sets the clock to the values above"')
    return out


def normal_config_params():
    # Sections and payload lengths as the controller's configuration nodes take them.
    start = section("Start mode", 7, param("StartMode", display="Enum", default=1, options=[(0, "0=STOP"), (1, "1=RUN")],
                                          tail=UNSERVED))
    serial = category("Serial ports", serial_section("RS485-1", 1, "RS485_OB1", 10300)
                      + serial_section("RS485-2", 6, "RS485_OB2", 10400))
    network = (ip_params("IP_", (192, 168, 1, 100)) + ip_params("Mask_", (255, 255, 255, 0))
               + ip_params("Gateway_", (192, 168, 1, 1)) + ip_params("DNS1_", (192, 168, 1, 1))
               + ip_params("DNS2_", (192, 168, 1, 1)) + ['<PlaceHolder ByteCount="33"/>'])
    cloud = (param("Cloud_Mode", tail=served(10500)) + ['<PlaceHolder ByteCount="128"/>']
             + param("Cloud_Port", "UINT16", default=123, tail=served(10565))
             + param("Cloud_Interval", "UINT16", default=3600, tail=served(10566))
             + ['<PlaceHolder ByteCount="2"/>']
             + param("TimeZone", "INT16", default=0, extra=' Min="-720" Max="840"', tail=served(10567))
             + ['<PlaceHolder ByteCount="62"/>'])
    ethernet = category("Ethernet", section("Network", 2, network) + section("Remote service", 4, cloud)
                        + section("Ethernet status", -2, param("MAC_Text", "String", "String", extra=' StringMaxLength="17"',
                                                            tail=UNSERVED)))
    # The firmware's LCD node: start on the custom pages, contrast, backlight time-out; the language has no
    # place in it.
    display = category("Display", section(
        "LCD", 3,
        param("StartOnCustomPages", "UINT16", display="Enum", default=0, options=[(0, "0=No"), (1, "1=Yes")],
              tail=served(10700) + ' Descrip="Show the project\'s display pages instead of the home page when idle"')
        + param("Contrast", "UINT16", default=19, extra=' Min="10" Max="25"', tail=served(10701))
        + param("Backlight", "UINT16", default=60, extra=' Um="s"',
                tail=served(10702) + ' Descrip="Seconds without a key until the backlight turns off; 65535 keeps it on"')
        + param("Language", "UINT16", display="Enum", default=0, options=[(0, "0=English")], tail=UNSERVED)
        + ['<PlaceHolder ByteCount="62"/>']))
    device = category("Device", section("Online service", 8, ['<PlaceHolder ByteCount="6"/>'], ' CheckEnable="true"')
                      + section("Device name", 9, param("DeviceName", "String", "String", extra=' StringMaxLength="30"', tail=UNSERVED),
                                ' CheckEnable="true"')
                      + section("Device version", 10,
                                param("ModelText", "String", "String", extra=' StringMaxLength="30"', tail=UNSERVED)
                                + param("HardwareVersion", "String", "String", extra=' StringMaxLength="30"',
                                        tail=served(715, False, 3)
                                        + ' Descrip="The hardware version text of the controller; online, the one it reports"'),
                                ' CheckEnable="true"')
                      + section("Firmware", -2,
                                param("FirmwareVersion", "String", "String", extra=' StringMaxLength="30" Download="false"',
                                      tail=served(700, False, 3) + ' Descrip="The firmware version the controller runs"'))
                      + section("Clock", -2, clock_params()))
    status = category("Status", section("Run state", -1, param("RunState", "UINT16", extra=' Download="false"', tail=served(10800, writable=False))))
    root = category("System parameters", start + serial + ethernet + display + device + status)
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', "<NormalConfigParams>"]
    lines += ["    " + line for line in root]
    lines += ["</NormalConfigParams>", ""]
    return "\n".join(lines)


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="ascii", newline="\n") as f:
        f.write(text)


if __name__ == "__main__":
    base = "platform/data"
    write(f"{base}/devices/controller/NorvaltDevices.xml", controller_catalogue())
    write(f"{base}/devices/extendDevices/NorvaltExtendDevices.xml", extension_catalogue())
    write(f"{base}/devices/controller/NormalConfigParams.xml", normal_config_params())
    write(f"{base}/cfg/DeviceInfo.xml", device_info())
    write(f"{base}/simulation/common/extendDevices.xml", simulation_extensions())
