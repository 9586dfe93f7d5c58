/*
 * Describes builds as lists of child processes and starts none of them. Both targets begin with
 * the same three generating steps, which turn the project's plc.xml into plc.st and then into
 * sources in the target's build folder. The compiler steps added after them read that folder, so
 * the steps have to run in list order. They carry an environment with their toolchain folder first
 * on PATH, and the device build also picks its linker script by controller model.
 */
#include "BuildSteps.h"

namespace BuildSteps {

namespace {

// pouconv, iec2c and Tabwright write into the build folder; they inherit the IDE's environment.
QList<CompileStep> generationSteps(const QString &a, const QString &p, const QString &b)
{
    // iec2c reads the plc.st that pouconv writes, so pouconv has to come first.
    return {
        {a + QStringLiteral("/xml2bin/pouconv/pouconv"), {p + QStringLiteral("/plc.xml"), b + QStringLiteral("/plc.st")},
         {}},
        {a + QStringLiteral("/xml2bin/matiec/iec2c"),
         {QStringLiteral("-I"), a + QStringLiteral("/xml2bin/matiec/lib"), QStringLiteral("-T"), b,
          b + QStringLiteral("/plc.st")},
         {}},
        {a + QStringLiteral("/xml2bin/pouconv/Tabwright"), {b, a + QStringLiteral("/xml2bin/pouconv/dbg/")}, {}},
    };
}

} // namespace

QSharedPointer<QProcessEnvironment> toolchainEnvironment(const QString &binFolder)
{
    auto environment = QSharedPointer<QProcessEnvironment>::create(QProcessEnvironment::systemEnvironment());
    // With binFolder /t/bin and PATH /usr/bin the result is /t/bin:/usr/bin, so a program looked
    // up by name is found in the toolchain first. The change stays in this copy and leaves the
    // IDE's own environment as it was.
    environment->insert(QStringLiteral("PATH"),
                        binFolder + QLatin1Char(':') + environment->value(QStringLiteral("PATH")));
    return environment;
}

QString linkerScript(const QString &model)
{
    // Full names that match a series prefix below but take the other script. The comparison is
    // exact and case-sensitive.
    static const QStringList excepted = {QStringLiteral("NOXA-1AN-08041"), QStringLiteral("KWPZ1AC12L"),
                                         QStringLiteral("NOXA-1DN-08042"), QStringLiteral("KWPZ1DC12AL")};
    const bool series = model.startsWith(QLatin1String("Drev1")) || model.startsWith(QLatin1String("NOXA-1"))
                        || model.startsWith(QLatin1String("KWPZ1"));
    // A series model that is not excepted gets HC32F460.lds: KWPZ1AC12 would, while KWPZ1AC12L, an
    // unknown model and an empty one get HC32F4A0.lds.
    return series && !excepted.contains(model) ? QStringLiteral("HC32F460.lds") : QStringLiteral("HC32F4A0.lds");
}

// -nostdlib leaves out the default startup files and libraries, so init.o and the libraries are
// named by hand. --no-as-needed records libm and libc as needed by plc.dll even if nothing refers
// to them.
QList<CompileStep> simulatorBuild(const QString &a, const QString &p)
{
    // A different folder from the device build's, so the two builds do not overwrite each other's
    // plc.st.
    const QString b = p + QStringLiteral("/buildx86");
    const QString t = a + QStringLiteral("/xml2bin/mingw/bin");
    const QString l = a + QStringLiteral("/xml2bin/matiec/lib/C");
    const QString pc = a + QStringLiteral("/xml2bin/targetPC");
    QList<CompileStep> steps = generationSteps(a, p, b);
    // One compiler run builds plc.dll: Res0.c and plc_debugger.c as one unit
    // (one start of the compiler proper instead of two), linked in the same
    // run. The folder's libc.so and libm.so only name the libraries plc.dll
    // needs, so the linker does not read the C library on every build; no
    // object of the build is LTO, so gcc's linker plugin stays unloaded.
    steps.append({t + QStringLiteral("/gcc"),
                  {QStringLiteral("-I") + l, QStringLiteral("-I") + b, QStringLiteral("-fPIC"), QStringLiteral("-O2"),
                   QStringLiteral("-w"), QStringLiteral("-pipe"), QStringLiteral("-include"),
                   b + QStringLiteral("/Res0.c"), b + QStringLiteral("/plc_debugger.c"), QStringLiteral("-s"),
                   QStringLiteral("-nostdlib"), QStringLiteral("-fno-use-linker-plugin"),
                   QStringLiteral("-Wl,-gc-sections,-T") + pc + QStringLiteral("/i386pe.x"),
                   QStringLiteral("-L") + pc, pc + QStringLiteral("/init.o"), QStringLiteral("-lquelt"),
                   QStringLiteral("-lgcc"), QStringLiteral("-Wl,--no-as-needed"), QStringLiteral("-lm"),
                   QStringLiteral("-lc"), QStringLiteral("-o") + b + QStringLiteral("/plc.dll"),
                   QStringLiteral("-shared")},
                  toolchainEnvironment(t)});
    return steps;
}

QList<CompileStep> deviceBuild(const QString &a, const QString &p, const QString &model)
{
    const QString b = p + QStringLiteral("/build");
    const QString g = a + QStringLiteral("/xml2bin/gcc/bin");
    const QString l = a + QStringLiteral("/xml2bin/matiec/lib/C");
    const QString gcc = g + QStringLiteral("/arm-none-eabi-gcc");
    // The hard float ABI passes floats in FPU registers, so the libraries linked in must be built
    // for the same ABI. A section for each function and data item lets -gc-sections drop the
    // unused ones.
    const QStringList cpu = {QStringLiteral("-mcpu=cortex-m4"), QStringLiteral("-mthumb"),
                             QStringLiteral("-mfpu=fpv4-sp-d16"), QStringLiteral("-mfloat-abi=hard"),
                             QStringLiteral("-ffunction-sections"), QStringLiteral("-fdata-sections")};
    QList<CompileStep> steps = generationSteps(a, p, b);
    // As in the simulator build: both units compiled as one and linked in the same run.
    QStringList args = {QStringLiteral("-I") + l, QStringLiteral("-I") + b, QStringLiteral("-std=gnu11")};
    // -include puts Res0.c ahead of plc_debugger.c in one translation unit, so even their static
    // names share a scope and must not clash.
    args << cpu << QStringLiteral("-O2") << QStringLiteral("-w") << QStringLiteral("-pipe") << QStringLiteral("-include")
         << b + QStringLiteral("/Res0.c") << b + QStringLiteral("/plc_debugger.c") << QStringLiteral("-L") + l
         << QStringLiteral("-nostartfiles") << QStringLiteral("-lc") << QStringLiteral("-static-libgcc")
         << QStringLiteral("-static") << QStringLiteral("-s")
         << QStringLiteral("-Wl,-gc-sections,-T") + a + QStringLiteral("/xml2bin/target/") + linkerScript(model)
         << QStringLiteral("-o") + b + QStringLiteral("/plc.elf") << QStringLiteral("-L") + a + QStringLiteral("/xml2bin/target")
         << QStringLiteral("-lquelt") << QStringLiteral("-lm");
    steps.append({gcc, args, toolchainEnvironment(g)});
    // Turns the plc.elf just linked into a raw memory image without ELF headers, so it must follow
    // the link step.
    steps.append({g + QStringLiteral("/arm-none-eabi-objcopy"),
                  {QStringLiteral("-O"), QStringLiteral("binary"), QStringLiteral("--strip-all"),
                   b + QStringLiteral("/plc.elf"), b + QStringLiteral("/plc.bin")},
                  toolchainEnvironment(g)});
    // Prints the section sizes of plc.elf and writes no file.
    steps.append({g + QStringLiteral("/arm-none-eabi-size"), {b + QStringLiteral("/plc.elf")}, toolchainEnvironment(g)});
    return steps;
}

} // namespace BuildSteps
