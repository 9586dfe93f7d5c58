#include "foundation/NameIndex.h"

#include <QSet>

#include <gtest/gtest.h>

// The free name follows the names as they come and go, never one held or taken.
TEST(NameIndex, FreeNameFollowsTheNamesHeld)
{
    NameIndex index;
    QSet<QString> outside;
    const auto taken = [&outside](const QString &name) { return outside.contains(name); };
    struct Step
    {
        const char *add;
        const char *remove;
        const char *outside;
        const char *expected;
    };
    const Step steps[] = {
        {nullptr, nullptr, nullptr, "NONAME"},
        {"NONAME", nullptr, nullptr, "NONAME1"},
        {"NONAME1", nullptr, nullptr, "NONAME2"},
        {"noname2", nullptr, nullptr, "NONAME3"}, // letter case does not tell names apart
        {"NONAME3", nullptr, nullptr, "NONAME4"},
        {nullptr, "NONAME1", nullptr, "NONAME1"}, // a freed lower name is the first again
        {"NONAME1", nullptr, "NONAME4", "NONAME5"},
        {nullptr, nullptr, "", "NONAME4"}, // names held outside may go unseen
        {nullptr, "NONAME", nullptr, "NONAME"},
        {"NONAME", "noname3", nullptr, "NONAME3"},
    };
    for (const Step &s : steps) {
        if (s.add)
            index.add(QString::fromLatin1(s.add));
        if (s.remove)
            index.remove(QString::fromLatin1(s.remove));
        if (s.outside) {
            outside.clear();
            if (*s.outside)
                outside.insert(QString::fromLatin1(s.outside));
        }
        EXPECT_EQ(index.freeName(QStringLiteral("NONAME"), QStringLiteral("NONAME"), 1, taken).toStdString(), s.expected)
            << "after adding " << (s.add ? s.add : "-") << ", removing " << (s.remove ? s.remove : "-");
    }
    // A name held twice stays held until both holders go.
    index.add(QStringLiteral("x"));
    index.add(QStringLiteral("X"));
    index.remove(QStringLiteral("x"));
    EXPECT_TRUE(index.contains(QStringLiteral("x")));
    index.rename(QStringLiteral("X"), QStringLiteral("y"));
    EXPECT_FALSE(index.contains(QStringLiteral("x")));
    EXPECT_TRUE(index.contains(QStringLiteral("Y")));

    NameIndex exact(Qt::CaseSensitive);
    exact.add(QStringLiteral("Pump"));
    EXPECT_EQ(exact.freeName(QStringLiteral("pump"), QStringLiteral("pump"), 0), "pump");
    EXPECT_EQ(exact.freeName(QStringLiteral("Pump"), QStringLiteral("Pump"), 0), "Pump0");
}
