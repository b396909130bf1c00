// The structure log: every structure written is found back byte for byte, by several writers of one file; schemas
// are kept per type; bad structures and files that are no database fail with the structures' exception.
#include "components/detectors/common/seismo/structure_log.h"
#include "components/detectors/common/seismo/detector_structures.h"
#include "components/detectors/common/seismo/false_event.h"

#include "components/structures/common/frame.h"
#include "components/structures/common/structure_tools.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <vector>

namespace jov::logging {
namespace {

using namespace jov::detectors::seismo;

constexpr unsigned kLimit = 0xA00000;

std::vector<std::uint8_t> Fault(std::uint32_t sensor, std::uint32_t code, double date) {
    std::vector<std::uint8_t> s(kFaultParamSize);
    OpenFaultParam(s, sensor);
    WriteFault(s, code, date);
    return s;
}

TEST(StructureLog, TwoWritersOfOneFileAreReadBackInOrder) {
    QTemporaryDir dir;
    const std::string name = dir.filePath("prog").toStdString();
    Logger first(name, "", kLimit);
    Logger second(name, "", kLimit);
    std::vector<std::vector<std::uint8_t>> written;
    for (std::uint32_t code : {13u, 2u, 0u}) {
        written.push_back(Fault(1, code, 46000.25 + code));
        first.Write(written.back(), false);
        std::vector<std::uint8_t> peak(kPeakAccelSize);
        OpenPeakAccel(peak, 2);
        WritePeakAccel(peak, {0.1f, 0.2f, 0.3f, float(code)}, 1700000000 + code, 5000);
        written.push_back(peak);
        second.Write(peak, false);
    }
    const auto all = Logger(name, "", kLimit).ReadAll();
    ASSERT_EQ(all.size(), written.size());
    for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i].bytes, written[i]) << i;
        EXPECT_EQ(all[i].type, ReadU32(written[i], kTypeOffset));
        EXPECT_EQ(all[i].producer, std::vector<std::uint8_t>(written[i].begin() + 8, written[i].begin() + 24));
    }
    const auto peaks = first.ReadAll(TypeWord(kPeakAccelId));
    ASSERT_EQ(peaks.size(), 3u);
    EXPECT_EQ(peaks[2].seconds, 1700000000);
    EXPECT_EQ(peaks[2].nanoseconds, 5000u);
}

TEST(StructureLog, SchemasAreKeptPerType) {
    QTemporaryDir dir;
    Logger log(dir.filePath("log").toStdString(), "", kLimit);
    std::vector<std::uint8_t> schema(64);
    configuration::schema::OpenStructure(schema, kSchemaFlag | TypeWord(kFaultParamId), 64);
    schema[40] = 7;
    configuration::schema::CloseStructure(schema);
    log.Register({schema});
    EXPECT_EQ(log.Schema(TypeWord(kFaultParamId)), schema);
    EXPECT_TRUE(log.Schema(TypeWord(kPeakAccelId)).empty());
    auto broken = schema;
    broken[41] ^= 1;
    EXPECT_THROW(log.Register({broken}), jov::Exception);
}

TEST(StructureLog, BadStructuresAndFilesThrow) {
    QTemporaryDir dir;
    Logger log(dir.filePath("log").toStdString(), "", kLimit);
    auto fault = Fault(1, 2, 46000);
    fault[44] ^= 1;  // the CRC no longer holds
    EXPECT_THROW(log.Write(fault), jov::Exception);
    EXPECT_THROW(log.Write(std::span<const std::uint8_t>()), jov::Exception);
    EXPECT_TRUE(log.ReadAll().empty());

    QFile garbage(dir.filePath("garbage"));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write(QByteArray(4096, 'x'));
    garbage.close();
    EXPECT_THROW(Logger(dir.filePath("garbage").toStdString(), "", kLimit), jov::Exception);
    EXPECT_THROW(Logger(dir.filePath("no/such/folder/log").toStdString(), "", kLimit), jov::Exception);
}

// A component's log writes on a thread of its own, in the order given: while another writer holds the file, the
// caller goes on, and the records land once the file is free; closing writes what is still queued. A log that
// cannot be opened takes writes and keeps nothing.
TEST(StructureLog, AQueuedLogWritesInOrderWhileAnotherWriterHoldsTheFile) {
    QTemporaryDir dir;
    const std::string name = dir.filePath("prog").toStdString();
    { const Logger tables(name, "", kLimit); }
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(name.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    std::vector<std::vector<std::uint8_t>> written;
    {
        QueuedLog log(name, {});
        for (std::uint32_t code : {13u, 2u, 0u, 24u}) {
            written.push_back(Fault(3, code, 46000.5 + code));
            log.Write(written.back());
        }
        EXPECT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(other);
        log.Drain();
        const auto all = Logger(name, "", kLimit).ReadAll();
        ASSERT_EQ(all.size(), written.size());
        for (std::size_t i = 0; i < all.size(); ++i)
            EXPECT_EQ(all[i].bytes, written[i]) << i;
        written.push_back(Fault(3, 1, 46001));
        log.Write(written.back());
    }
    EXPECT_EQ(Logger(name, "", kLimit).ReadAll().back().bytes, written.back());

    QueuedLog nowhere(dir.filePath("no/such/folder/log").toStdString(), {});
    nowhere.Write(written[0]);
    nowhere.Drain();
    EXPECT_FALSE(QFile::exists(dir.filePath("no/such/folder/log")));
}

// A failing log stops nothing, and its first failure is told once: a log that cannot be opened, or a write that the
// log refuses, which would fail again at every structure.
TEST(StructureLog, AQueuedLogTellsItsFirstFailureOnce) {
    QTemporaryDir dir;
    const std::vector<std::uint8_t> good = Fault(3, 13, 46000.5);
    std::vector<std::uint8_t> bad = good;
    bad.resize(bad.size() / 2);  // shorter than the size it claims
    struct Case {
        QString path;
        std::vector<std::uint8_t> structure;
        QString told;  // the start of the one text told
        std::size_t kept;
    };
    const std::vector<Case> cases{
        {dir.filePath("no/such/folder/log"), good, "журнал структур не открыт: " + dir.filePath("no/such/folder/log"),
         0},
        {dir.filePath("refused"), bad, "структура не записана в журнал структур: " + dir.filePath("refused"), 1},
    };
    for (const Case& c : cases) {
        QStringList told;
        {
            QueuedLog log(c.path.toStdString(), {}, [&told](const QString& text) { told << text; });
            log.Write(c.structure);
            log.Write(c.structure);
            log.Write(good);
            log.Drain();
            ASSERT_EQ(told.size(), 1) << told.join(u'\n').toStdString();
            EXPECT_TRUE(told[0].startsWith(c.told + " (")) << told[0].toStdString();
        }
        EXPECT_EQ(told.size(), 1);
        if (c.kept > 0) {
            EXPECT_EQ(Logger(c.path.toStdString(), "", kLimit).ReadAll().size(), c.kept);
        }
    }
}

TEST(StructureLog, DatabaseNameFromTheSignalFolder) {
    EXPECT_EQ(LogDatabaseName("D:\\Data\\Signals_2015\\", "prog"), "D:\\Data\\prog");
    EXPECT_EQ(LogDatabaseName("D:\\Signals\\", "prog"), "D:\\Signals\\prog");
    EXPECT_EQ(LogDatabaseName("/home/u/Signals_2015/", "talvane"), "/home/u/talvane");
    EXPECT_EQ(LogDatabaseName("/home/u/Signals/", "talvane"), "/home/u/Signals/talvane");
    // An underscore above the signal folder's own name keeps the folder whole.
    EXPECT_EQ(LogDatabaseName("/home/john_doe/.local/share/talvane/Signals/", "talvane"),
              "/home/john_doe/.local/share/talvane/Signals/talvane");
    EXPECT_EQ(LogDatabaseName("/home/john_doe/data/Signals_2015/", "talvane"), "/home/john_doe/data/talvane");
    EXPECT_EQ(LogDatabaseName("/srv/a_b/Sig_nals_2015", "talvane"), "/srv/a_b/talvane");
}

}  // namespace
}  // namespace jov::logging
