// The worker against the scripted slave, over TCP and over RTU on a pseudo terminal.
#include "online/ModbusWorker.h"
#include "OnlineTestSlave.h"
#include "online/OnlineTransport.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

using Bytes = OnlineTestSlave::Bytes;

namespace {

// Runs the worker's requests against a slave whose answers each test scripts, and checks both the
// bytes that went out and the signals that came back. SetUp starts the slave and connects the
// worker over the transport given as parameter, so a test body begins with an open link. A test
// then installs an online handler, or fills the slave's holding registers, before it calls the
// worker. The calls return when the exchange is over, so spies and the slave's request log are
// read straight afterwards. The WorkerLink tests at the end use no fixture, as they are about
// opening and missing links.
class WorkerTest : public ::testing::TestWithParam<OnlineTestSlave::Transport>
{
protected:
    void SetUp() override
    {
        // The slave comes first: the worker needs its port or its device name to connect.
        slave = std::make_unique<OnlineTestSlave>(GetParam(), 1);
        if (GetParam() == OnlineTestSlave::Tcp)
            worker.openTcpConnection(QStringLiteral("127.0.0.1"), slave->port(), 1);
        else
            worker.openRtuConnection(QString::fromStdString(slave->device()), 1, 115200, 'N', 8, 1);
        // A fatal failure here makes GoogleTest skip the test body, so no test runs its requests
        // on a link that did not open.
        ASSERT_EQ(worker.state(), ModbusWorker::Connected);
    }
    void TearDown() override { worker.closeConnection(); }

    // Every online request is answered with the reply flag and the given data.
    void answerWith(const Bytes &data, std::uint8_t flags = 0x80)
    {
        // The data and flags are captured by copy, because the handler is called long after
        // answerWith has returned.
        slave->setOnlineHandler([data, flags](const Bytes &r) { return OnlineTestSlave::onlineReply(r, data, flags); });
    }

    // Declared before the worker, so it is destroyed after it and the peer outlives the worker's
    // end of the link.
    std::unique_ptr<OnlineTestSlave> slave;
    ModbusWorker worker;
};

TEST_P(WorkerTest, SequenceCountsZeroToSevenAndWraps)
{
    answerWith({});
    OnlineReply reply;
    // Nine requests are one more than the eight numbers: the last, i = 8, must carry 0 again.
    for (int i = 0; i < 9; ++i)
        ASSERT_EQ(worker.sendCommand(CMD_RUN_STOP, QByteArray(1, 1), reply), 1);
    const auto requests = slave->onlineRequests();
    // Exactly nine also shows that connecting sent no online request, which would have shifted the
    // numbers.
    ASSERT_EQ(requests.size(), 9u);
    // Byte 0 of a logged request is its sequence number.
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(requests[size_t(i)][0], i % 8) << i;
}

TEST_P(WorkerTest, SuccessTestLooksAtReplyFlagAndState)
{
    struct Case
    {
        std::uint8_t control;
        bool ok;
    };
    // A reply counts as success when bit 0x80 is set and bit 0x08 is clear: 0x8D is 0x85 with 0x08
    // added, and 0x05 is 0x85 without the reply flag. The low three bits are not compared with the
    // request's number, since 0x85 is accepted for the first request, which carries 0.
    for (const Case c : {Case{0x85, true}, Case{0x8D, false}, Case{0x05, false}, Case{0x80, true}}) {
        slave->setOnlineHandler([c](const Bytes &r) {
            return Bytes{0x65, 2, c.control, r.at(1)};
        });
        // A new spy for each case, so the count starts at zero.
        QSignalSpy spy(&worker, &ModbusWorker::setPlcRunStatus);
        worker.sendPlcRunOrStop(true);
        EXPECT_EQ(spy.count(), c.ok ? 1 : 0) << int(c.control);
    }
}

TEST_P(WorkerTest, VariablesAreReadInBatchesOfTwenty)
{
    std::vector<int> sizes;
    // A read request holds the number of indices in byte 2, then four bytes per index, low byte
    // first. A reply record is the index, one type byte, a four byte length and the value.
    slave->setOnlineHandler([&sizes](const Bytes &r) {
        const int k = r.at(2);
        sizes.push_back(k);
        Bytes data = {std::uint8_t(k)};
        for (int i = 0; i < k; ++i) {
            data.insert(data.end(), r.begin() + 3 + 4 * i, r.begin() + 7 + 4 * i);
            // The value is the low byte of the index asked for, so index 44 must come back as the
            // text 44 and a mixed up record would show.
            data.insert(data.end(), {3, 2, 0, 0, 0, std::uint8_t(r.at(3 + 4 * size_t(i))), 0});
        }
        return OnlineTestSlave::onlineReply(r, data);
    });
    OnlineVarRequestList list;
    for (int i = 0; i < 45; ++i)
        list.append(qMakePair(i, int(3)));
    QSignalSpy spy(&worker, &ModbusWorker::readVarReturn);
    worker.readVarListValue(QVariant::fromValue(list));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_TRUE(spy.at(0).at(0).toBool());
    // The 45 variables need three requests, 20 + 20 + 5, yet the caller gets a single signal with
    // the merged map.
    EXPECT_EQ(sizes, (std::vector<int>{20, 20, 5}));
    const auto map = spy.at(0).at(1).value<OnlineVarValueMap>();
    ASSERT_EQ(map.size(), 45);
    EXPECT_EQ(map.value(44), qMakePair(true, QStringLiteral("44")));
}

TEST_P(WorkerTest, ReadEndsOnARecordCountOfZeroOrAReplyThatAnswersNothingAsked)
{
    // The first answer holds no record, the second one for index 99 while 5 was asked. Neither
    // settles an index, so asking again would never end; the worker has to give up.
    for (const Bytes &data : {Bytes{0}, Bytes{1, 99, 0, 0, 0, 3, 2, 0, 0, 0, 1, 0}}) {
        answerWith(data);
        QSignalSpy spy(&worker, &ModbusWorker::readVarReturn);
        worker.readVarListValue(QVariant::fromValue(OnlineVarRequestList{qMakePair(5, 3)}));
        ASSERT_EQ(spy.count(), 1);
        EXPECT_FALSE(spy.at(0).at(0).toBool());
        // The unanswered index is still in the map, marked as failed with no text, so a caller can
        // settle its entry.
        EXPECT_EQ(spy.at(0).at(1).value<OnlineVarValueMap>().value(5), qMakePair(false, QString()));
    }
}

TEST_P(WorkerTest, UnansweredIndicesAreAskedForAgain)
{
    std::vector<Bytes> seen;
    slave->setOnlineHandler([&seen](const Bytes &r) {
        // Logged without the first two bytes: the sequence number would differ from request to
        // request.
        seen.push_back(Bytes(r.begin() + 2, r.end()));
        // Answers the first index only.
        Bytes data = {1};
        data.insert(data.end(), r.begin() + 3, r.begin() + 7);
        data.insert(data.end(), {15, 1, 0, 0, 0, 1});
        return OnlineTestSlave::onlineReply(r, data);
    });
    QSignalSpy spy(&worker, &ModbusWorker::readVarReturn);
    // Index 3 is listed twice on purpose.
    worker.readVarListValue(QVariant::fromValue(OnlineVarRequestList{{3, 15}, {3, 15}, {9, 15}}));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_TRUE(spy.at(0).at(0).toBool());
    ASSERT_EQ(seen.size(), 3u);
    // One record settles one listed entry, not all with that index. After the first answer for 3,
    // the second 3 and the 9 remain, so two indices are asked for; the third request then asks for
    // 9 alone.
    EXPECT_EQ(seen[1], (Bytes{2, 3, 0, 0, 0, 9, 0, 0, 0}));
    EXPECT_EQ(spy.at(0).at(1).value<OnlineVarValueMap>().value(9), qMakePair(true, QStringLiteral("TRUE")));
}

TEST_P(WorkerTest, DownloadGoesInFramesOf247Bytes)
{
    struct Case
    {
        int size;
        std::vector<int> counts;
        QList<int> progress;
    };
    // Progress starts at 10 and shares the other 90 among the frames: two frames give 55 and 100,
    // three give 40, 70 and 100. The closing report repeats 100. The sizes lie on the frame limit
    // and one byte past it, where a frame too many or too few would show.
    for (const Case &c : {Case{494, {247, 247}, {10, 55, 100, 100}}, Case{495, {247, 247, 1}, {10, 40, 70, 100, 100}},
             Case{247, {247}, {10, 100, 100}}}) {
        Bytes received;
        std::vector<int> counts;
        std::vector<int> more;
        slave->setOnlineHandler([&](const Bytes &r) {
            // Only function 19 carries file data: byte 2 says whether more follows, byte 3 is the
            // number of bytes and the data starts at byte 4. Other requests are just accepted.
            if (r.at(1) == 19) {
                more.push_back(r.at(2));
                counts.push_back(r.at(3));
                received.insert(received.end(), r.begin() + 4, r.end());
            }
            return OnlineTestSlave::onlineReply(r, {0});
        });
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("prog.bin"));
        // Bytes stepping by 7 repeat after 256, not after 247, so a frame that was sent twice or
        // out of order changes the comparison below.
        QByteArray content(c.size, '\0');
        for (int i = 0; i < c.size; ++i)
            content[i] = char(i * 7);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        // Closed before the download, because the worker opens the file by its path and must find
        // the content written out.
        f.close();
        QSignalSpy progress(&worker, &ModbusWorker::downloadProgressFun);
        QSignalSpy end(&worker, &ModbusWorker::sendFileEnd);
        worker.sendFile(FileProgram, path);
        EXPECT_EQ(counts, c.counts) << c.size;
        // Even when the size is an exact multiple of 247, the last full frame says that nothing
        // follows; no empty frame is added.
        EXPECT_EQ(more.back(), 0);
        EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(received.data()), int(received.size())), content);
        QList<int> values;
        for (const auto &args : progress)
            values.append(args.at(1).toInt());
        EXPECT_EQ(values, c.progress) << c.size;
        ASSERT_EQ(end.count(), 1);
        EXPECT_TRUE(end.at(0).at(0).toBool());
    }
}

TEST_P(WorkerTest, EmptyAndMissingFilesAreNotSent)
{
    QTemporaryDir dir;
    const QString empty = dir.filePath(QStringLiteral("empty.bin"));
    // Opening for writing creates the file, and the temporary object closes it at the end of the
    // statement.
    QFile(empty).open(QIODevice::WriteOnly);
    for (const QString &path : {empty, dir.filePath(QStringLiteral("missing.bin"))}) {
        QSignalSpy end(&worker, &ModbusWorker::sendFileEnd);
        QSignalSpy progress(&worker, &ModbusWorker::downloadProgressFun);
        worker.sendFile(FileConfig, path);
        ASSERT_EQ(end.count(), 1);
        EXPECT_FALSE(end.at(0).at(0).toBool());
        EXPECT_EQ(progress.at(0).at(1).toInt(), 0);
    }
    // Both files are turned down before anything is sent, so the controller never hears of the
    // attempt.
    EXPECT_TRUE(slave->onlineRequests().empty());
}

TEST_P(WorkerTest, BusyControllerRefusesTheDownload)
{
    // Every request gets 8 as its first data byte, where 0 would mean accepted, so the download
    // already ends at its opening request.
    answerWith({8});
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("prog.bin"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("abc");
    f.close();
    QSignalSpy report(&worker, &ModbusWorker::printInfoReport);
    QSignalSpy progress(&worker, &ModbusWorker::downloadProgressFun);
    worker.sendFile(FileProgram, path);
    EXPECT_EQ(report.last().at(0).toString(), QStringLiteral("Resquest to download file failed. (Negative response)"));
    // The last report stays at 1, below the 10 of an accepted start, and its third argument marks
    // the failure.
    EXPECT_EQ(progress.last().at(1).toInt(), 1);
    EXPECT_FALSE(progress.last().at(2).toBool());
}

// The controller checks a downloaded file whole after its last frame; a refusal
// there (a configuration it cannot apply) is a failed download, not a success.
TEST_P(WorkerTest, FileRefusedAtItsLastFrameFailsTheDownload)
{
    slave->actAsController("NOXA-3DY-16120", "V1.17");
    // Frames count from 0 here: 300 bytes go as 247 + 53, so number 1 is the last frame.
    slave->failFrame = 1;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.bin"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(300, '\x5A')); // two frames
    f.close();
    QSignalSpy report(&worker, &ModbusWorker::printInfoReport);
    QSignalSpy progress(&worker, &ModbusWorker::downloadProgressFun);
    QSignalSpy end(&worker, &ModbusWorker::sendFileEnd);
    worker.sendFile(FileConfig, path);
    ASSERT_EQ(end.count(), 1);
    EXPECT_FALSE(end.at(0).at(0).toBool());
    EXPECT_EQ(end.at(0).at(1).toInt(), int(FileConfig));
    EXPECT_FALSE(progress.last().at(2).toBool());
    EXPECT_EQ(report.last().at(0).toString(),
              QStringLiteral("The controller refused the file: it keeps the one it had. (Negative response)"));
    // All lines are searched, not just the last, because a success reported before the refusal
    // would be wrong as well.
    for (const auto &args : report)
        EXPECT_NE(args.at(0).toString(), QStringLiteral("Download file successfully!"));
}

TEST_P(WorkerTest, RunStatusTexts)
{
    struct Case
    {
        std::uint16_t run, error;
        QList<QPair<bool, QString>> texts;
    };
    // The flag tells the two texts apart: false for the run state, true for the error. A run state
    // without a text, like 7, sends nothing, while an error without one is shown as its number,
    // like 999.
    for (const Case &c : {Case{255, 0, {{false, "not loaded"}, {true, "no error"}}},
             Case{1, 0, {{false, "run"}, {true, "no error"}}}, Case{7, 999, {{true, "999"}}}}) {
        // The status is read from two ordinary holding registers, not through an online request,
        // so no online handler is needed.
        slave->holding[10800] = c.run;
        slave->holding[10801] = c.error;
        QSignalSpy spy(&worker, &ModbusWorker::setStatusLabelText);
        worker.sendReadPlcRunStatus();
        QList<QPair<bool, QString>> got;
        for (const auto &args : spy)
            got.append(qMakePair(args.at(0).toBool(), args.at(1).toString()));
        EXPECT_EQ(got, c.texts);
    }
}

TEST_P(WorkerTest, RegisterReadsTakeBytesLowFirst)
{
    slave->holding[40] = 0x1234;
    slave->holding[41] = 0x5678;
    struct Case
    {
        int byteLen;
        QByteArray value;
        bool ok;
    };
    // Register 0x1234 gives the bytes 34 12. An odd length reads the whole last register and drops
    // its high byte: 3 bytes take two registers and leave out the 56. Length 0 still costs one
    // request. Length 251 would need 126 registers, above the 125 that Modbus allows in one read,
    // so it fails without a request and returns zeros of the length asked for.
    for (const Case &c : {Case{4, QByteArray("\x34\x12\x78\x56", 4), true}, Case{1, QByteArray("\x34", 1), true},
             Case{0, QByteArray(), true}, Case{3, QByteArray("\x34\x12\x78", 3), true},
             Case{251, QByteArray(251, '\0'), false}}) {
        QSignalSpy spy(&worker, &ModbusWorker::readRegisterReturn);
        // The slave's counter runs on through all cases, so the difference is what counts.
        const int before = slave->requests;
        worker.readRegister(40, c.byteLen);
        ASSERT_EQ(spy.count(), 1);
        EXPECT_EQ(spy.at(0).at(0).toBool(), c.ok) << c.byteLen;
        EXPECT_EQ(spy.at(0).at(2).toByteArray(), c.value) << c.byteLen;
        EXPECT_EQ(slave->requests - before, c.ok ? 1 : 0);
    }
}

TEST_P(WorkerTest, WriteRegistersNeedsTwoBytesPerRegister)
{
    // The three calls are a good write, one with a byte too few, and one whose 248 bytes do fit
    // 124 registers but exceed the 123 that Modbus allows in one write.
    QSignalSpy report(&worker, &ModbusWorker::printInfoReport);
    worker.writeRegisters(10, 2, QByteArray("\x01\x02\x03\x04", 4));
    worker.writeRegisters(10, 2, QByteArray("\x01\x02\x03", 3));
    worker.writeRegisters(10, 124, QByteArray(248, '\0'));
    ASSERT_EQ(report.count(), 3);
    EXPECT_EQ(report.at(0).at(0).toString(), QStringLiteral("write register is OK."));
    EXPECT_EQ(report.at(1).at(0).toString(), QStringLiteral("write register is filed."));
    EXPECT_EQ(report.at(2).at(0).toString(), QStringLiteral("write register is filed."));
    // The first byte goes into the low half, so 01 02 becomes 0x0201. The refused writes to the
    // same address have left both registers alone.
    EXPECT_EQ(slave->holding[10], 0x0201);
    EXPECT_EQ(slave->holding[11], 0x0403);
}

TEST_P(WorkerTest, UploadWritesTheBlocksAndStopsAtTheLastOne)
{
    // 490 bytes are exactly two blocks of 245, so the end has to be told by a third, empty answer.
    Bytes file(490);
    for (size_t i = 0; i < file.size(); ++i)
        file[i] = std::uint8_t(i * 3);
    slave->setOnlineHandler([&file](const Bytes &r) {
        // Function 20 opens the upload. Its answer ends with the file length in four bytes, low
        // byte first: 490 goes out as EA 01 00 00.
        if (r.at(1) == 20) {
            Bytes data = {0, 0, 0, 0, 0};
            data.insert(data.end(), {std::uint8_t(file.size()), std::uint8_t(file.size() >> 8), 0, 0});
            return OnlineTestSlave::onlineReply(r, data);
        }
        // Data requests name the offset they want. Offsets 0 and 245 get a full block with flag 1;
        // offset 490 gets no byte and flag 0, which ends the upload.
        const size_t offset = size_t(r.at(2) | (r.at(3) << 8));
        const size_t n = std::min<size_t>(245, file.size() - offset);
        Bytes data = {std::uint8_t(n > 0 ? 1 : 0), std::uint8_t(n)};
        data.insert(data.end(), file.begin() + long(offset), file.begin() + long(offset + n));
        return OnlineTestSlave::onlineReply(r, data);
    });
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("temp.zip"));
    QSignalSpy progress(&worker, &ModbusWorker::uploadProgressFun);
    QSignalSpy end(&worker, &ModbusWorker::uploadEnd);
    worker.uploadFile(FileProjectArchive, path);
    ASSERT_EQ(end.count(), 1);
    EXPECT_TRUE(end.at(0).at(0).toBool());
    QList<int> values;
    for (const auto &args : progress)
        values.append(args.at(1).toInt());
    // After 10 for the start, one block of two gives 10 + 45 = 55 and the second 100. The empty
    // last answer and the closing report each repeat 100.
    EXPECT_EQ(values, (QList<int>{10, 55, 100, 100, 100}));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray(reinterpret_cast<const char *>(file.data()), int(file.size())));
}

TEST_P(WorkerTest, UploadFailsPastTheAnnouncedLength)
{
    slave->setOnlineHandler([](const Bytes &r) {
        // Announces 10 bytes, while the data answer below brings 20 in its first block.
        if (r.at(1) == 20)
            return OnlineTestSlave::onlineReply(r, {0, 0, 0, 0, 0, 10, 0, 0, 0});
        Bytes data = {1, 20};
        data.resize(22, 0x55);
        return OnlineTestSlave::onlineReply(r, data);
    });
    QTemporaryDir dir;
    QSignalSpy end(&worker, &ModbusWorker::uploadEnd);
    worker.uploadFile(FileProjectArchive, dir.filePath(QStringLiteral("temp.zip")));
    ASSERT_EQ(end.count(), 1);
    EXPECT_FALSE(end.at(0).at(0).toBool());
    // Data beyond the announced length makes the whole upload fail, and nothing is left under the
    // target name.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("temp.zip"))));
}

// A controller that answers every data request with "more follows" and no byte, from
// the first request or once part of the file came: the upload fails after a bounded
// number of requests, says why, and leaves no file.
TEST_P(WorkerTest, AnUploadThatNeverProgressesIsStoppedAndLeavesNoFile)
{
    for (const int sent : {0, 490}) {
        SCOPED_TRACE(sent);
        slave->setOnlineHandler([sent](const Bytes &r) {
            if (r.at(1) == 20)
                return OnlineTestSlave::onlineReply(r, {0, 0, 0, 0, 0, 0xE8, 0x03, 0, 0}); // 1000 bytes
            const int offset = r.at(2) | (r.at(3) << 8);
            // With 490 to send, offsets 0 and 245 get 245 bytes each and offset 490 gets none. The
            // worker then keeps asking for the same offset, and the flag still says that more
            // follows.
            const int n = std::min(245, std::max(0, sent - offset));
            Bytes data = {1, std::uint8_t(n)};
            data.resize(size_t(2 + n), 0x5A);
            return OnlineTestSlave::onlineReply(r, data);
        });
        // The slave's log keeps the requests of the first round, so the second must count from
        // here.
        const size_t asked = slave->onlineRequests().size();
        QTemporaryDir dir;
        QSignalSpy end(&worker, &ModbusWorker::uploadEnd);
        QSignalSpy progress(&worker, &ModbusWorker::uploadProgressFun);
        QSignalSpy lines(&worker, &ModbusWorker::printInfoReport);
        worker.uploadFile(FileProjectArchive, dir.filePath(QStringLiteral("temp.zip")));
        ASSERT_EQ(end.count(), 1);
        EXPECT_FALSE(end.at(0).at(0).toBool());
        ASSERT_FALSE(progress.isEmpty());
        EXPECT_FALSE(progress.last().at(2).toBool());
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_EQ(lines.last().at(0).toString(),
                  QStringLiteral("The controller sent no file data in 16 replies; the upload is stopped."));
        // The start, the two blocks that came and sixteen that brought nothing.
        EXPECT_EQ(slave->onlineRequests().size() - asked, size_t(1 + (sent + 244) / 245 + 16));
        // Hidden files are listed too, so a partial file under a dotted name would also be found.
        EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
}

TEST_P(WorkerTest, AnUploadOfNothingStoredSaysSoAndLeavesNoFile)
{
    // The opening request is accepted, but the announced length is 0.
    slave->setOnlineHandler([](const Bytes &r) { return OnlineTestSlave::onlineReply(r, {0, 0, 0, 0, 0, 0, 0, 0, 0}); });
    QTemporaryDir dir;
    QSignalSpy end(&worker, &ModbusWorker::uploadEnd);
    QSignalSpy nothing(&worker, &ModbusWorker::uploadFoundNothing);
    QSignalSpy lines(&worker, &ModbusWorker::printInfoReport);
    worker.uploadFile(FileProjectArchive, dir.filePath(QStringLiteral("temp.zip")));
    ASSERT_EQ(end.count(), 1);
    EXPECT_FALSE(end.at(0).at(0).toBool());
    ASSERT_EQ(nothing.count(), 1);
    EXPECT_EQ(nothing.at(0).at(0).toInt(), int(FileProjectArchive));
    // The IDE's failure box tells it; the output window gets no line of its own.
    EXPECT_EQ(lines.count(), 0) << (lines.isEmpty() ? std::string() : lines.at(0).at(0).toString().toStdString());
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

TEST_P(WorkerTest, DeviceInformationGivesModelAndFirmware)
{
    // The zero fill ends both texts: the copies below bring no terminator of their own.
    Bytes info(121, 0);
    std::memcpy(info.data() + 30, "simulation", 10);
    std::memcpy(info.data() + 60, "V1.17.2", 7);
    answerWith(info);
    QSignalSpy model(&worker, &ModbusWorker::responsePlcDeviceInfo);
    QSignalSpy firmware(&worker, &ModbusWorker::responsePlcFwVersion);
    worker.readPlcDeviceInfo();
    ASSERT_EQ(model.count(), 1);
    EXPECT_EQ(model.at(0).at(0).toString(), QStringLiteral("simulation"));
    EXPECT_EQ(firmware.at(0).at(0).toString(), QStringLiteral("V1.17.2"));
}

TEST_P(WorkerTest, TaskTimesAreAveraged)
{
    std::vector<int> firsts;
    // Captured by reference, so the later change to 3 alters the next answer without a new
    // handler.
    std::uint32_t last = 0;
    slave->setOnlineHandler([&](const Bytes &r) {
        firsts.push_back(r.at(2));
        Bytes data = {1};
        // One record of six numbers, four bytes each, low byte first. Only the first one, the last
        // run time, changes between the calls.
        for (std::uint32_t v : {last, 100u, 7u, 9u, 0u, 0u})
            data.insert(data.end(), {std::uint8_t(v), std::uint8_t(v >> 8), 0, 0});
        return OnlineTestSlave::onlineReply(r, data);
    });
    QSignalSpy spy(&worker, &ModbusWorker::responseTaskTime);
    worker.readTaskTimeData(0, 12);
    // Twelve tasks are asked for in groups of five, each request naming its first task.
    EXPECT_EQ(firsts, (std::vector<int>{0, 5, 10}));
    auto map = spy.last().at(1).value<OnlineTaskTimeMap>();
    EXPECT_EQ(map.value(0).value(0), QStringLiteral("<1ms"));
    EXPECT_EQ(map.value(0).value(3), QStringLiteral("<1ms"));
    last = 3;
    worker.readTaskTimeData(1, 1);
    map = spy.last().at(1).value<OnlineTaskTimeMap>();
    EXPECT_EQ(map.value(0).value(0), QStringLiteral("3"));
    // The average covers both calls, (0 + 3) / 2 = 1.50, so the worker keeps its sums between
    // them.
    EXPECT_EQ(map.value(0).value(3), QStringLiteral("1.50"));
}

TEST_P(WorkerTest, FactoryResetReportsItsOutcome)
{
    answerWith({});
    QSignalSpy report(&worker, &ModbusWorker::printInfoReport);
    worker.setPlcFactoryRest();
    EXPECT_EQ(report.last().at(0).toString(), QStringLiteral("Set PLC to factory reset successfully."));
    EXPECT_EQ(slave->onlineRequests().back().at(1), 250);
}

// A write the controller took leaves the output window as it was; a refused one is reported.
TEST_P(WorkerTest, AcceptedWriteReportsNothing)
{
    QSignalSpy report(&worker, &ModbusWorker::printInfoReport);
    struct Case
    {
        Bytes reply;
        QStringList lines;
    };
    // A reply of 0 and one without data both count as accepted. With any other first byte, that
    // byte ends the reported line, here 4.
    for (const Case &c : {Case{{0}, {}}, Case{{}, {}}, Case{{4}, {QStringLiteral("##3:4")}}}) {
        // The spy lives through all cases, so the lines of the case before are dropped first.
        report.clear();
        answerWith(c.reply);
        worker.writeVar(3, 3, 0, QByteArray("\x05\x00", 2));
        QStringList lines;
        for (const auto &args : report)
            lines << args.at(0).toString();
        EXPECT_EQ(lines, c.lines) << c.reply.size();
    }
}

// Runs each WorkerTest once per transport; the lambda gives the test names a readable ending
// instead of a number.
INSTANTIATE_TEST_SUITE_P(Transports, WorkerTest, ::testing::Values(OnlineTestSlave::Tcp, OnlineTestSlave::Rtu),
    [](const auto &info) { return info.param == OnlineTestSlave::Tcp ? "Tcp" : "Rtu"; });

TEST(WorkerLink, OpenRequestsThatCannotSucceed)
{
    ModbusWorker worker;
    QSignalSpy states(&worker, &ModbusWorker::myStateChanged);
    QSignalSpy report(&worker, &ModbusWorker::printInfoReport);
    // The last part is above 255, so the address is refused before any connection is tried.
    worker.openTcpConnection(QStringLiteral("127.0.0.256"), 502, 1);
    EXPECT_EQ(report.last().at(0).toString(), QStringLiteral("Modbus Open Error: IP Address Format Error!"));
    // libmodbus makes no context for a parity other than N, E or O.
    worker.openRtuConnection(QStringLiteral("/dev/null"), 1, 9600, 'X', 8, 1);
    EXPECT_EQ(report.last().at(0).toString(), QStringLiteral("Modbus Open Error: Unable to allocate libmodbus context!"));
    QList<int> seen;
    for (const auto &args : states)
        seen.append(args.at(0).toInt());
    // Each failed open still reports 0 and then 3, Unconnected, so a listener sees the attempt
    // end.
    EXPECT_EQ(seen, (QList<int>{0, 3, 0, 3}));
    states.clear();
    worker.closeConnection();
    // Closing what is not open reports no state change.
    EXPECT_EQ(states.count(), 0);
}

TEST(WorkerLink, WithoutALinkEveryRequestFails)
{
    ModbusWorker worker;
    QSignalSpy report(&worker, &ModbusWorker::printInfoReport);
    worker.setPlcFactoryRest();
    EXPECT_EQ(report.last().at(0).toString(), QStringLiteral("Faild to reset PLC to Factory settings."));
    QSignalSpy info(&worker, &ModbusWorker::getDeviceInfoStatus);
    worker.sendReadPlcRunStatus();
    ASSERT_EQ(info.count(), 1);
    QSignalSpy vars(&worker, &ModbusWorker::readVarReturn);
    worker.readVarListValue(QVariant::fromValue(OnlineVarRequestList()));
    ASSERT_EQ(vars.count(), 1);
    // An empty list is a success even here, since it needs no request.
    EXPECT_TRUE(vars.at(0).at(0).toBool());
}

TEST(WorkerLink, OpenWhileConnectedIsRefused)
{
    OnlineTestSlave slave(OnlineTestSlave::Tcp);
    ModbusWorker worker;
    worker.openTcpConnection(QStringLiteral("127.0.0.1"), slave.port(), 1);
    ASSERT_EQ(worker.state(), ModbusWorker::Connected);
    QSignalSpy report(&worker, &ModbusWorker::printInfoReport);
    // The state is checked before the new parameters are used, so the open link survives the
    // refused call.
    worker.openRtuConnection(QStringLiteral("/dev/null"), 1, 9600, 'N', 8, 1);
    EXPECT_EQ(report.last().at(0).toString(),
        QStringLiteral("Modbus Open Error: Modbus client is not in unconnected state, can not open connection!"));
    EXPECT_EQ(worker.state(), ModbusWorker::Connected);
    EXPECT_FALSE(worker.isTcpConnection());
    worker.closeConnection();
}

} // namespace
