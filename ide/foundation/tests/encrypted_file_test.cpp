/*
 * Encrypts small files in a temporary folder and checks the bytes on disk, the decrypted results
 * and what a refusal leaves behind. encryptFile takes the password itself, while decryptFile takes
 * its SHA-256 digest and rewrites the file; decryptFileToBytes returns text with the check marker
 * still in front. The fixture answers password prompts and records warnings, so
 * openProtectedProject runs without a user. Prompts are counted through a whole test, while
 * warnings are cleared by hand between steps.
 */
#include "foundation/EncryptedFile.h"
#include "foundation/SharedTables.h"
#include "core/tests/ScriptedPrompts.h"
#include "TestFiles.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using testfiles::readAll;
using testfiles::writeAll;

class EncryptedFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        user.onWarning = [this](const QString &title, const QString &text) { warnings << title + "|" + text; };
        // The handler reads promptAccepts and promptAnswer when it is called, so a test sets them
        // just before the step that needs them.
        user.onText = [this](const QString &, const QString &, const QString &, bool *accepted) {
            ++prompts;
            *accepted = promptAccepts;
            return promptAnswer;
        };
    }
    QString path(const char *name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    ScriptedPrompts user;
    QStringList warnings;
    int prompts = 0;
    bool promptAccepts = false;
    QString promptAnswer;
};

} // namespace

TEST_F(EncryptedFileTest, LayoutAndRoundTrip)
{
    // The size is 4 bytes of ENC1, 16 of vector, then marker (11 bytes), content and at least one
    // padding byte, rounded up to 16. For 100 bytes that is 111, so 112, and 132 in all.
    const std::pair<QByteArray, int> cases[] = {
        {QByteArray(), 36}, // marker, 0x80 and four zeros fill one block
        {QByteArray("hello"), 52}, // 16 bytes of marker and content get a padding block
        {QByteArray(4, 'x'), 36},
        {QByteArray(100, 'y'), 4 + 16 + 112},
    };
    for (const auto &c : cases) {
        const QString p = path("f.xml");
        writeAll(p, c.first);
        ASSERT_TRUE(encryptFile(p, "secret"));
        const QByteArray enc = readAll(p);
        EXPECT_EQ(enc.size(), c.second) << c.first.size();
        EXPECT_TRUE(enc.startsWith("ENC1"));
        EXPECT_TRUE(isEncryptedFile(p));
        EXPECT_EQ(decryptFileToBytes(p, "secret"), QString::fromLatin1(decryptCheckMarker + c.first));
        // Empty content is left out because decryptFile refuses a file that has nothing to write
        // back.
        if (!c.first.isEmpty()) {
            ASSERT_TRUE(decryptFile(p, sha256OfString("secret")));
            EXPECT_EQ(readAll(p), c.first);
        }
    }
}

TEST_F(EncryptedFileTest, TailOfPaddingBytesSurvives)
{
    // Marker and content fill whole blocks and the content ends like padding.
    const QByteArray content = QByteArray(3, 'a') + QByteArray("\x80\0", 2) + QByteArray(16, '\0');
    // 11 bytes of marker and 21 of content make 32, so the real padding is a block of its own.
    // Removing more than that block would eat the 0x80 and zeros that belong to the content.
    ASSERT_EQ((decryptCheckMarker.size() + content.size()) % 16, 0);
    const QString p = path("tail.bin");
    writeAll(p, content);
    ASSERT_TRUE(encryptFile(p, "pw"));
    ASSERT_TRUE(decryptFile(p, sha256OfString("pw")));
    EXPECT_EQ(readAll(p), content);
}

TEST_F(EncryptedFileTest, FreshVectorEachTime)
{
    writeAll(path("a"), "same text");
    writeAll(path("b"), "same text");
    ASSERT_TRUE(encryptFile(path("a"), "pw"));
    ASSERT_TRUE(encryptFile(path("b"), "pw"));
    EXPECT_NE(readAll(path("a")), readAll(path("b")));
}

TEST_F(EncryptedFileTest, NeverEncryptedTwice)
{
    const QString p = path("plc.xml");
    writeAll(p, "<project/>");
    ASSERT_TRUE(encryptFile(p, "pw"));
    const QByteArray once = readAll(p);
    // A second call with the same password succeeds without touching the file; with another
    // password it fails, and the file still opens with the first.
    EXPECT_TRUE(encryptFile(p, "pw"));
    EXPECT_EQ(readAll(p), once);
    EXPECT_FALSE(encryptFile(p, "other"));
    EXPECT_EQ(readAll(p), once);
    EXPECT_EQ(decryptFileToBytes(p, "pw"), QString::fromLatin1(decryptCheckMarker) + "<project/>");
}

TEST_F(EncryptedFileTest, BadFilesChangeNothing)
{
    const QString p = path("x");
    writeAll(p, "content of the file");
    ASSERT_TRUE(encryptFile(p, "pw"));
    const QByteArray good = readAll(p);

    // In order: a ciphertext cut to 27 bytes, no ciphertext after the vector, 24 bytes that are no
    // whole number of blocks, a file shorter than ENC1, and one that does not begin with it.
    const QByteArray bad[] = {good.left(good.size() - 5), QByteArray("ENC1") + QByteArray(16, 'v'),
        QByteArray("ENC1") + QByteArray(40, 'z'), QByteArray("ENC"), QByteArray("PLAINTEXT")};
    for (const QByteArray &b : bad) {
        writeAll(p, b);
        EXPECT_FALSE(decryptFile(p, sha256OfString("pw"))) << b.size();
        EXPECT_EQ(readAll(p), b);
        EXPECT_TRUE(decryptFileToBytes(p, "pw").isEmpty());
    }
    writeAll(p, good);
    EXPECT_FALSE(decryptFile(p, sha256OfString("wrong")));
    EXPECT_EQ(readAll(p), good);
    writeAll(p, QByteArray());
    ASSERT_TRUE(encryptFile(p, "pw"));
    const QByteArray emptyEnc = readAll(p);
    EXPECT_FALSE(decryptFile(p, sha256OfString("pw"))); // nothing to write back
    EXPECT_EQ(readAll(p), emptyEnc);
    EXPECT_FALSE(isEncryptedFile(path("missing")));
    EXPECT_FALSE(encryptFile(path("missing"), "pw"));
    EXPECT_FALSE(QFile::exists(path("missing")));
}

// The text form stops at a zero byte in the content, whereas decryptFile gives such bytes back, as
// the tail test shows.
TEST_F(EncryptedFileTest, ContentEndsAtFirstZeroByte)
{
    const QString p = path("z");
    writeAll(p, QByteArray("ab\0cd", 5));
    ASSERT_TRUE(encryptFile(p, "pw"));
    EXPECT_EQ(decryptFileToBytes(p, "pw"), QString::fromLatin1(decryptCheckMarker) + "ab");
}

TEST_F(EncryptedFileTest, OpenProtectedProject)
{
    const QString plain = path("plain.vantrelprj");
    // The byte order mark must not reach the returned text, and a plain file must open without a
    // prompt.
    writeAll(plain, QByteArray("\xEF\xBB\xBF") + QString::fromUtf8("<p>\u00e4</p>").toUtf8());
    QString password;
    EXPECT_EQ(openProtectedProject(plain, password, user), QString::fromUtf8("<p>\u00e4</p>"));
    EXPECT_EQ(prompts, 0);

    const QString enc = path("enc.vantrelprj");
    writeAll(enc, "<project/>");
    ASSERT_TRUE(encryptFile(enc, "pw"));

    password = "pw";
    EXPECT_EQ(openProtectedProject(enc, password, user), "<project/>");
    EXPECT_TRUE(warnings.isEmpty());

    // A password that is already set is tried without asking: the prompt count is still 1 after
    // the next step, which does ask. The caller's password stays as it was.
    password = "wrong";
    EXPECT_TRUE(openProtectedProject(enc, password, user).isEmpty());
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_EQ(warnings[0], "warning!|The password for the encrypted project \"enc.vantrelprj\" is not correct");
    EXPECT_EQ(password, "wrong");

    warnings.clear();
    password.clear();
    promptAccepts = false;
    EXPECT_TRUE(openProtectedProject(enc, password, user).isEmpty());
    EXPECT_EQ(prompts, 1);
    EXPECT_EQ(warnings.size(), 1);

    warnings.clear();
    password.clear();
    promptAccepts = true;
    promptAnswer = "pw";
    EXPECT_EQ(openProtectedProject(enc, password, user), "<project/>");
    EXPECT_EQ(password, "pw");
    // The list of questions is not cleared in between, so it holds the declined prompt and the
    // accepted one.
    EXPECT_EQ(user.asked.filter("text: Decode: Password:").size(), 2);
    EXPECT_TRUE(warnings.isEmpty());

    password.clear();
    EXPECT_TRUE(openProtectedProject(path("missing"), password, user).isEmpty());
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].startsWith("warning|"));
}

TEST(EncryptedFileHelpers, DigestAndVector)
{
    EXPECT_EQ(
        sha256OfString("abc").toHex(), QByteArray("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    EXPECT_EQ(randomIv16().size(), 16);
    EXPECT_NE(randomIv16(), randomIv16());
    EXPECT_EQ(decryptCheckMarker.size(), 11);
    // A zero byte inside the marker would end the decrypted text before the content starts.
    EXPECT_FALSE(decryptCheckMarker.contains('\0'));
}
