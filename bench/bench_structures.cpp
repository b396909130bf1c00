// Structures: 100,000 structures of 256 bytes queued by the writer and written with their index (the CPU of the whole
// process, the worker's included), and one structure of 64 fields split onto the parser's pins.
#include "tests/support/rig.h"

#include "base/contract.h"
#include "components/structures/common/structure_tools.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <cstring>
#include <string>

namespace {

namespace schema = jov::configuration::schema;

// Fills the block from byte 40 up to the last 8 bytes with 4-byte words that each hold their own
// offset. With size 256 the first word is 40 and the last, at 244, ends at 248. OpenStructure
// comes before the fill and CloseStructure after it.
tv::TypedValue Structure(std::uint32_t type, std::uint32_t size) {
    tv::Block block(size);
    schema::OpenStructure(block.Bytes(), type, size);
    for (std::uint32_t at = 40; at + 8 + 4 <= size; at += 4)
        std::memcpy(block.Bytes().data() + at, &at, 4);
    schema::CloseStructure(block.Bytes());
    tv::TypedValue value;
    value.kind = jov::kind::kStructure;
    value.payload = block;
    return value;
}

void BM_StructuresWrite(benchmark::State& state) {
    QTemporaryDir dir;
    // Declared after the directory, so the rig is destroyed first and the files' folder outlives
    // the writer.
    rig::Rig rig;
    rig::Instance& writer = rig.Make(u"JOV.StructureWriter.1");
    const tv::TypedValue structure = Structure(7, 256);
    std::int64_t round = 0;
    for (auto _ : state) {
        // A new name each round (w1.dat, w2.dat and so on) keeps one iteration's output apart from
        // the next.
        writer.Set(u"FileName", dir.filePath(QStringLiteral("w%1.dat").arg(++round)));
        rig.Run(true);
        writer.SendInt(2, 1);
        for (int i = 0; i < 100'000; ++i)
            writer.SendTyped(1, &structure);
        rig.Run(false);  // the queue is written out before the run ends
        // The rig records what the component sends, so the record is emptied before it grows from
        // round to round.
        writer.ClearSent();
    }
    // Size of the first round's file alone, not the sum over iterations.
    state.counters["bytes"] = static_cast<double>(QFile(dir.filePath(QStringLiteral("w1.dat"))).size());
}
BENCHMARK(BM_StructuresWrite)->Name("Structures/Write")->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

void BM_StructuresParse(benchmark::State& state) {
    QTemporaryDir dir;
    // The 9 is the type number given to Structure below; the fields alternate u32 (even) and f32
    // (odd).
    std::string text = "struct Wide : 9 {";
    for (int i = 0; i < 64; ++i)
        text += (i % 2 == 0 ? " u32 f" : " f32 f") + std::to_string(i);
    text += " }";
    const QString path = dir.filePath(QStringLiteral("wide.schema"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(text.c_str());
    // Closing flushes QFile's buffer, so the whole schema is on disk before the parser gets its
    // path.
    file.close();
    rig::Rig rig;
    rig::Instance& parser = rig.Make(u"JOV.StructureParser.1");
    parser.Set(u"FileName", path);
    // 40 + 64 * 4 + 8 = 304 bytes, so the filled words run from 40 to 292, one for each of the 64
    // fields.
    const tv::TypedValue structure = Structure(9, 40 + 64 * 4 + 8);
    for (auto _ : state) {
        parser.SendTyped(1, &structure);
        // Emptying the rig's record is kept out of the time per structure.
        state.PauseTiming();
        parser.ClearSent();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StructuresParse)->Name("Structures/Parse")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
