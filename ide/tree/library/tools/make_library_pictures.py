#!/usr/bin/env python3
"""Writes the library pane's data (ours): the library tree file customLibTree.xml with a
picture per placed block in img/, and the pane's own icons (":/VantrelIcon/", ":/LibraryIcon/").

    make_library_pictures.py <IDE standard-function table, e.g. build/test/dist/cfg/iec_std.csv>
"""
import os
import sys
from xml.sax.saxutils import quoteattr

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "shell", "tools"))
from make_programming_icons import Canvas, png, BLUE, GREEN, RED, GREY, YELLOW, BLACK  # noqa: E402

ROOT = os.path.join(HERE, "..", "..", "..", "..")
ICONS = os.path.join(HERE, "..", "icons")
TREE = os.path.join(ROOT, "platform", "data", "cfg", "customLibTree")
PURPLE = (130, 60, 170, 255)
ORANGE = (230, 120, 20, 255)
WHITE = (250, 250, 250, 255)

# Source types of the conversions: each conversion name starts with its own "<type>_".
ELEMENTARY = ["BOOL", "SINT", "INT", "DINT", "LINT", "USINT", "UINT", "UDINT", "ULINT", "REAL", "LREAL", "TIME",
              "DATE", "TOD", "DT", "STRING", "BYTE", "WORD", "DWORD", "LWORD"]

STANDARD_BLOCKS = [
    ("Bistable", "Set and reset dominant flip-flops", [
        ("SR", "Bistable, set dominant"), ("RS", "Bistable, reset dominant")]),
    ("Edge detection", "Rising and falling edges of a BOOL", [
        ("R_TRIG", "Rising edge detector"), ("F_TRIG", "Falling edge detector")]),
    ("Counter", "Up, down and up-down counters", [
        ("CTU", "Up counter"), ("CTD", "Down counter"), ("CTUD", "Up-down counter")]),
    ("Timer", "Pulse, on-delay and off-delay timers", [
        ("TP", "Pulse timer"), ("TON", "On-delay timer"), ("TOF", "Off-delay timer")]),
]

SPECIAL = [
    ("Timers", "Delays, clocks, pulse generators and switches", BLUE, [
        ("On_Delay", "On-delay"), ("Off_Delay", "Off-delay"), ("Wiping_Relay", "Wiping relay (pulse output)"),
        ("Retentive_OnDelay", "Retentive on-delay"), ("Weekly_Timer", "Weekly timer"),
        ("Yearly_Timer", "Yearly timer"), ("OnOff_Delay", "On-/off-delay"), ("Stopwatch", "Stopwatch"),
        ("EdgeTriggered_WipingRelay", "Edge-triggered wiping relay"),
        ("Asynchronous_PulseGenerator", "Asynchronous pulse generator"), ("Random_Generator", "Random generator"),
        ("StairwayLightingSwitch", "Stairway lighting switch"), ("MultipleFunctionSwitch", "Multiple function switch")]),
    ("Counters", "Counting and frequency thresholds", GREEN, [
        ("Hours_Counter", "Operating hours counter"), ("Threshold_Trigger", "Frequency threshold trigger"),
        ("UpDown_Counter", "Up/down counter")]),
    ("Relays", "Latching and pulse relays, shift register", ORANGE, [
        ("Latching_Relay", "Latching relay"), ("Pulse_Relay", "Pulse relay"), ("Shift_Register", "Shift register")]),
    ("Analog", "Analog values: compare, scale, filter and generate", PURPLE, [
        ("Analog_Amplifier", "Analog amplifier"), ("Analog_Comparator", "Analog comparator"),
        ("Analog_DifferentialTrigger", "Analog differential trigger"), ("Analog_Filter", "Analog filter"),
        ("Analog_MUX", "Analog multiplexer"), ("Analog_Ramp", "Analog ramp"),
        ("Analog_ThresholdTrigger", "Analog threshold trigger"), ("Analog_Watchdog", "Analog watchdog"),
        ("AverageValue", "Average value"), ("MathematicInstruction", "Mathematic instruction"),
        ("MaxMin", "Max/Min"), ("PWM", "Pulse width modulator")]),
]

CATEGORY_COLOURS = {"Type conversion": YELLOW, "Numerical": BLUE, "Arithmetic": GREEN, "Time": ORANGE,
                    "Bit-shift": PURPLE, "Bitwise": RED, "Selection": GREY, "Comparison": BLACK,
                    "Character string": (20, 140, 140, 255)}


def read_functions(path):
    """(category, name, comment) of every row that is not a generated conversion, in table order."""
    rows = []
    started = False
    with open(path, encoding="utf-8") as f:
        for line in f:
            fields = line.rstrip("\n").split(",")
            if not started:
                started = fields[0] == "Standard_functions_type"
                continue
            if len(fields) < 8 or fields[0] == "Basic Type conversion":
                continue
            rows.append((fields[0], fields[1], fields[5]))
    return rows


def block_picture(name, colour):
    """A block in its folder's colour with a mark of its own, so that neighbours differ."""
    c = Canvas()
    c.rect(3, 2, 12, 13, colour)
    c.rect(4, 3, 11, 12, WHITE, True)
    c.line(0, 5, 2, 5, GREY); c.line(0, 10, 2, 10, GREY); c.line(13, 7, 15, 7, GREY)
    h = sum(ord(ch) * (i + 1) for i, ch in enumerate(name))
    for i in range(6):
        if h >> i & 1:
            c.rect(5 + (i % 3) * 2, 5 + (i // 3) * 3, 6 + (i % 3) * 2, 6 + (i // 3) * 3, colour, True)
    return c


def folder_picture(colour, open_):
    c = Canvas()
    c.rect(1, 2, 6, 4, colour, True)
    if open_:
        c.rect(1, 4, 14, 13, colour)
        for y in range(7, 14):
            c.line(3 + (13 - y) // 2, y, 14 - (13 - y) // 3, y, colour)
    else:
        c.rect(1, 4, 14, 13, colour, True)
    return c


def pane_icons():
    icons = {}
    for suffix, colour in (("", YELLOW), ("_special", PURPLE), ("_user", GREEN)):
        icons["LibItemCollapse%s.png" % suffix] = folder_picture(colour, False)
        icons["LibItemExpand%s.png" % suffix] = folder_picture(colour, True)
    star = Canvas()
    for i in range(5):
        star.line(7, 1, 2 + i, 12, YELLOW); star.line(8, 1, 13 - i, 12, YELLOW)
    star.line(1, 5, 14, 5, YELLOW)
    icons["Favorites_bar.png"] = star
    add = Canvas()
    for i in range(4):
        add.line(6, 1, 2 + i, 10, YELLOW); add.line(7, 1, 11 - i, 10, YELLOW)
    add.line(11, 9, 11, 15, GREEN); add.line(8, 12, 14, 12, GREEN)
    icons["Add_Favorite.png"] = add
    remove = Canvas()
    remove.line(3, 3, 12, 12, RED); remove.line(12, 3, 3, 12, RED)
    remove.line(4, 3, 12, 11, RED); remove.line(11, 3, 3, 11, RED)
    icons["remove.png"] = remove
    return icons


def library_icons():
    conversion = Canvas()
    conversion.rect(1, 3, 6, 12, BLUE); conversion.rect(9, 3, 14, 12, GREEN)
    conversion.line(6, 7, 9, 7, BLACK); conversion.line(8, 6, 9, 7, BLACK); conversion.line(8, 8, 9, 7, BLACK)
    fb = block_picture("", BLUE)
    fb.line(5, 8, 10, 8, BLUE)
    fc = block_picture("", GREEN)
    fc.line(7, 5, 7, 10, GREEN)
    return {"TypeConversion.png": conversion, "FB_.png": fb, "FC_.png": fc}


def subroutine(name, display, describe, icon=True):
    attrs = "LibStandardName=%s Name=%s Describ=%s" % (quoteattr(name), quoteattr(display), quoteattr(describe))
    if icon:
        attrs += " itemIcon=%s" % quoteattr(name + ".png")
    return "<Subroutine %s/>" % attrs


def main():
    functions = read_functions(sys.argv[1])
    pictures = {}
    out = ['<LibraryTreee>', ' <FBDTree>',
           '  <Folder Name="Standard Functions" Describe="The IEC 61131-3 standard functions">']
    categories = []
    for category, _, _ in functions:
        if category not in categories:
            categories.append(category)
    for category in categories:
        colour = CATEGORY_COLOURS.get(category, GREY)
        out.append('   <Folder Name=%s Describe=%s>' % (quoteattr(category), quoteattr(category + " functions")))
        if category == "Type conversion":
            for t in ELEMENTARY:
                out.append('    <Subroutine LibStandardName=%s Name=%s Describ=%s itemIcon="TypeConversion.png" '
                           'isIecTypeConv="TRUE"/>' % (quoteattr(t + "_"), quoteattr(t + " conversions"),
                                                       quoteattr("Conversions from " + t)))
        for c, name, comment in functions:
            if c == category:
                out.append('    ' + subroutine(name, name, comment))
                pictures[name] = block_picture(name, colour)
        out.append('   </Folder>')
    out.append('  </Folder>')
    out.append('  <Folder Name="Standard Function Blocks" Describe="The IEC 61131-3 standard function blocks">')
    for folder, describe, blocks in STANDARD_BLOCKS:
        out.append('   <Folder Name=%s Describe=%s>' % (quoteattr(folder), quoteattr(describe)))
        for name, text in blocks:
            out.append('    ' + subroutine(name, name, text))
            pictures[name] = block_picture(name, BLUE)
        out.append('   </Folder>')
    out.append('  </Folder>')
    out.append('  <Folder Name="Special Functions" isSpecialFolder="TRUE" '
               'Describe="Blocks with parameters set in the Set Param dialog">')
    for folder, describe, colour, blocks in SPECIAL:
        out.append('   <Folder Name=%s Describe=%s>' % (quoteattr(folder), quoteattr(describe)))
        for name, text in blocks:
            out.append('    ' + subroutine(name, text, text))
            pictures[name] = block_picture(name, colour)
        out.append('   </Folder>')
    out.append('  </Folder>')
    out += [' </FBDTree>', '</LibraryTreee>', '']

    os.makedirs(os.path.join(TREE, "img"), exist_ok=True)
    with open(os.path.join(TREE, "customLibTree.xml"), "w", encoding="utf-8") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n' + "\n".join(out))
    for name, canvas in pictures.items():
        with open(os.path.join(TREE, "img", name + ".png"), "wb") as f:
            f.write(png(canvas))
    os.makedirs(os.path.join(ICONS, "lib"), exist_ok=True)
    for name, canvas in pane_icons().items():
        with open(os.path.join(ICONS, name), "wb") as f:
            f.write(png(canvas))
    for name, canvas in library_icons().items():
        with open(os.path.join(ICONS, "lib", name), "wb") as f:
            f.write(png(canvas))


if __name__ == "__main__":
    main()
