/*
 * Builds the keyword lists of the IEC languages, one group for each part of the language. Each
 * group has its block starts and block ends as separate lists, and its full list adds those to its
 * other words. The combined lists at the end merge the groups through unite, because several words
 * belong to more than one group. Nothing is cached: each call builds a new list that the caller
 * may change freely.
 */
#include "IecType.h"

static QStringList words(std::initializer_list<const char *> list)
{
    QStringList out;
    for (const char *w : list)
        out.append(QLatin1String(w));
    return out;
}

// Keeps the order in which words first appear. Since the target grows during the loop, repeats
// within the added list are dropped too. The comparison is case-sensitive.
static void unite(QStringList &into, const QStringList &more)
{
    for (const QString &w : more) {
        if (!into.contains(w))
            into.append(w);
    }
}

// Each character becomes a word of its own: "#%" adds "#" and "%", not "#%".
static void appendCharacters(QStringList &into, const QString &extra)
{
    for (const QChar c : extra) {
        const QString w(c);
        if (!into.contains(w))
            into.append(w);
    }
}

QStringList IecType::pouBlockStartKeywords() { return words({"FUNCTION", "FUNCTION_BLOCK", "PROGRAM"}); }

QStringList IecType::pouBlockEndKeywords() { return words({"END_FUNCTION", "END_FUNCTION_BLOCK", "END_PROGRAM"}); }

// The extra characters go in last, so one that is already a word isn't added twice.
QStringList IecType::pouKeywords(const QString &extra)
{
    QStringList out = words({"EN", "ENO", "F_EDGE", "R_EDGE"});
    out += pouBlockStartKeywords();
    out += pouBlockEndKeywords();
    appendCharacters(out, extra);
    return out;
}

QStringList IecType::typeBlockStartKeywords() { return words({"TYPE", "STRUCT"}); }

QStringList IecType::typeBlockEndKeywords() { return words({"END_TYPE", "END_STRUCT"}); }

// The names of the known types come from the keys of iecTypeHierarchy, so a type added there
// becomes a keyword without a change here.
QStringList IecType::typeKeywords()
{
    QStringList out = words({"ARRAY", "OF", "T", "D", "TIME_OF_DAY", "DATE_AND_TIME"});
    out += typeBlockStartKeywords();
    out += typeBlockEndKeywords();
    unite(out, iecTypeHierarchy.keys());
    return out;
}

QStringList IecType::varBlockStartKeywords()
{
    return words({"VAR", "VAR_INPUT", "VAR_OUTPUT", "VAR_IN_OUT", "VAR_TEMP", "VAR_EXTERNAL"});
}

QStringList IecType::varBlockEndKeywords() { return words({"END_VAR"}); }

QStringList IecType::varKeywords()
{
    QStringList out = words({"AT", "CONSTANT", "RETAIN", "NON_RETAIN"});
    out += varBlockStartKeywords();
    out += varBlockEndKeywords();
    return out;
}

QStringList IecType::configBlockStartKeywords()
{
    return words({"CONFIGURATION", "RESOURCE", "VAR_ACCESS", "VAR_CONFIG", "VAR_GLOBAL"});
}

// END_VAR is also in the list for variable blocks, because VAR_ACCESS, VAR_CONFIG and VAR_GLOBAL
// close with it as well.
QStringList IecType::configBlockEndKeywords() { return words({"END_CONFIGURATION", "END_RESOURCE", "END_VAR"}); }

QStringList IecType::configKeywords()
{
    QStringList out = words({"ON", "PROGRAM", "WITH", "READ_ONLY", "READ_WRITE", "TASK"});
    out += configBlockStartKeywords();
    out += configBlockEndKeywords();
    return out;
}

// Starts and ends don't pair one to one: both INITIAL_STEP and STEP close with END_STEP.
QStringList IecType::sfcBlockStartKeywords() { return words({"ACTION", "INITIAL_STEP", "STEP", "TRANSITION"}); }

QStringList IecType::sfcBlockEndKeywords() { return words({"END_ACTION", "END_STEP", "END_TRANSITION"}); }

QStringList IecType::sfcKeywords()
{
    QStringList out = words({"FROM", "TO"});
    out += sfcBlockStartKeywords();
    out += sfcBlockEndKeywords();
    return out;
}

QStringList IecType::ilKeywords()
{
    return words({"TRUE", "FALSE", "LD", "LDN", "ST", "STN", "S", "R", "AND", "ANDN", "OR", "ORN", "XOR", "XORN", "NOT",
        "ADD", "SUB", "MUL", "DIV", "MOD", "GT", "GE", "EQ", "NE", "LE", "LT", "JMP", "JMPC", "JMPCN", "CAL", "CALC",
        "CALCN", "RET", "RETC", "RETCN"});
}

// ELSIF and ELSE open a new part inside an IF or CASE and have no end word of their own, so
// counting starts against ends doesn't give the nesting depth.
QStringList IecType::stBlockStartKeywords() { return words({"IF", "ELSIF", "ELSE", "CASE", "FOR", "WHILE", "REPEAT"}); }

QStringList IecType::stBlockEndKeywords()
{
    return words({"END_IF", "END_CASE", "END_FOR", "END_WHILE", "END_REPEAT"});
}

QStringList IecType::stKeywords()
{
    QStringList out = words({"TRUE", "FALSE", "THEN", "OF", "TO", "BY", "DO", "DO", "UNTIL", "EXIT", "RETURN", "NOT",
        "MOD", "AND", "XOR", "OR"});
    out += stBlockStartKeywords();
    out += stBlockEndKeywords();
    return out;
}

// Unlike +=, unite keeps a word shared by two groups from appearing twice here.
QStringList IecType::blockStartKeywords()
{
    QStringList out;
    unite(out, pouBlockStartKeywords());
    unite(out, typeBlockStartKeywords());
    unite(out, varBlockStartKeywords());
    unite(out, configBlockStartKeywords());
    unite(out, sfcBlockStartKeywords());
    unite(out, stBlockStartKeywords());
    return out;
}

QStringList IecType::blockEndKeywords()
{
    QStringList out;
    unite(out, pouBlockEndKeywords());
    unite(out, typeBlockEndKeywords());
    unite(out, varBlockEndKeywords());
    unite(out, configBlockEndKeywords());
    unite(out, sfcBlockEndKeywords());
    unite(out, stBlockEndKeywords());
    return out;
}

// PROGRAM, for instance, comes from both the POU and the configuration words but is listed once,
// at its POU position.
QStringList IecType::iecKeywords(const QString &extra)
{
    QStringList out = words({"E", "TRUE", "FALSE"});
    unite(out, pouKeywords(extra));
    unite(out, typeKeywords());
    unite(out, varKeywords());
    unite(out, configKeywords());
    unite(out, sfcKeywords());
    unite(out, ilKeywords());
    unite(out, stKeywords());
    return out;
}
