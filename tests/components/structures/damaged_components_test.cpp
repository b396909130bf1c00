// Damaged data files, indexes and structures given to the components. The reader may send less than the file
// holds, but every structure it sends is whole and one of the file's own; the parser sends nothing from a structure
// it cannot take.
#include "tests/components/structures/components_fixture.h"

#include "components/structures/common/structure_file.h"
#include "tests/files/mutation.h"

#include <array>

using namespace structures_test;

namespace {

constexpr std::int32_t kReaderData = 1, kReaderSwitch = 2;

QByteArray ToQt(const Bytes& b) {
    return QByteArray(reinterpret_cast<const char*>(b.data()), std::ssize(b));
}

std::uint32_t Le32(const QByteArray& b, qsizetype at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<std::uint8_t>(b[at + i]);
    return v;
}

// Structures back to back with their size and type words; index records of 16 bytes with their type and offset.
files::Layout RecordLayout(const QByteArray& b, bool index) {
    files::Layout layout;
    for (qsizetype p = 0; p + 8 <= b.size();) {
        const qsizetype size = index ? 16 : Le32(b, p);
        if (size < 8 || p + size > b.size()) break;
        layout.numbers.push_back({static_cast<std::size_t>(p), 4});
        layout.numbers.push_back({static_cast<std::size_t>(p + 4), 4});
        layout.pieces.push_back({static_cast<std::size_t>(p), static_cast<std::size_t>(p + size)});
        p += size;
    }
    return layout;
}

// The ends of the whole structures at the start of a data file: the file cut at `size` keeps those up to it.
std::vector<qsizetype> Ends(const QByteArray& data) {
    std::vector<qsizetype> ends;
    for (qsizetype p = 0; p + 8 <= data.size();) {
        p += Le32(data, p);
        ends.push_back(p);
    }
    return ends;
}

class DamagedComponentsTest : public StructuresTest {
protected:
    // Six structures of different types and sizes, and their index with no replay times.
    void SetUp() override {
        std::uint32_t offset = 0;
        for (std::uint32_t i = 0; i < 6; ++i) {
            Bytes s(48 + 8 * i);
            schema::OpenStructure(s, 0x20 + i, static_cast<std::uint32_t>(s.size()));
            for (std::size_t b = 40; b < s.size() - 8; ++b)
                s[b] = static_cast<std::uint8_t>(i * 31 + b);
            schema::CloseStructure(s);
            std::array<std::uint8_t, 16> record{};
            jov::StructureIndexRecord{0x20 + i, offset, 0.0}.Write(record);
            data_ += ToQt(s);
            index_ += ToQt(Bytes(record.begin(), record.end()));
            offset += static_cast<std::uint32_t>(s.size());
        }
    }

    // Plays a data file and its index through a reader in pulse mode and one in change mode, the change reader's
    // files made after it is switched on. Answers what either sent that it should not have.
    std::optional<std::string> Play(const QByteArray& data, const QByteArray& index) {
        const QString name = QStringLiteral("case%1").arg(++case_);
        const QString pulsePath = WriteFile(name + "p.dat", data);
        WriteFile(name + "p.dat.idx", index);
        rig::Instance& pulse = Make("JOV.StructureReader.1");
        pulse.Set(u"FileName", pulsePath);
        rig::Instance& change = Make("JOV.StructureReader.1");
        change.Set(u"FileName", Path(name + "c.dat"));
        change.Set(u"ReadMode", QStringLiteral("По изменению"));
        rig_.Run(true);
        pulse.SendInt(kReaderSwitch, 1);
        change.SendInt(kReaderSwitch, 1);
        rig_.Wait(20);
        WriteFile(name + "c.dat", data);
        WriteFile(name + "c.dat.idx", index);
        rig_.Wait(1000);  // the pulse reader's cycles and one pass of the change reader
        rig_.Run(false);

        const auto check = [&](rig::Instance& reader) -> std::optional<std::string> {
            const std::vector<rig::Sent>& sent = reader.SentOn(kReaderData);
            for (const rig::Sent& s : sent) {
                const Bytes bytes = BytesOf(s);
                if (!schema::IsStructureValid(bytes)) return "an invalid structure";
                if (!data.contains(ToQt(bytes))) return "a structure that is not in the file";
            }
            // The data file whole or cut short, with its index whole: what is whole plays back.
            if (index == index_ && data_.startsWith(data)) {
                const auto whole =
                    std::ranges::count_if(Ends(data_), [&](qsizetype end) { return end <= data.size(); });
                if (std::ssize(sent) != whole)
                    return std::to_string(sent.size()) + " of " + std::to_string(whole) + " whole structures sent";
            }
            return std::nullopt;
        };
        std::optional<std::string> failure;
        for (auto [reader, mode] : {std::pair{&pulse, "pulse mode: "}, std::pair{&change, "change mode: "}})
            if (const auto f = check(*reader)) failure = failure.value_or("") + mode + *f + "; ";
        rig_.Destroy(&pulse);
        rig_.Destroy(&change);
        for (const QString& file : {name + "p.dat", name + "p.dat.idx", name + "c.dat", name + "c.dat.idx"})
            QFile::remove(Path(file));
        return failure;
    }

    QByteArray data_, index_;
    int case_ = 0;
};

TEST_F(DamagedComponentsTest, TheReaderSendsOnlyWholeStructuresOfTheFile) {
    ASSERT_EQ(Play(data_, index_), std::nullopt);
    const auto dataRound = files::RunRound(
        "structure reader data file", {{"data", data_, [](const QByteArray& b) { return RecordLayout(b, false); }}},
        [&](const files::Sample&, const QByteArray& damaged, std::mt19937_64&) { return Play(damaged, index_); });
    files::ExpectNoFailures(dataRound);
    const auto indexRound = files::RunRound(
        "structure reader index", {{"index", index_, [](const QByteArray& b) { return RecordLayout(b, true); }}},
        [&](const files::Sample&, const QByteArray& damaged, std::mt19937_64&) { return Play(data_, damaged); });
    files::ExpectNoFailures(indexRound);
}

// Half of the damaged structures get a fresh footer where their size allows it, so that the parser also meets whole
// structures of other types and sizes and whole ones of its own with damaged fields.
TEST_F(DamagedComponentsTest, TheParserSendsNothingFromAStructureItCannotTake) {
    constexpr std::string_view text =
        "struct V : 9 { u32 count s32 delta char label[8] f32 level f32 wave[4] "
        "f64 real u64 big }";
    const schema::StructureDescription d = ParseSchema(text);
    rig::Instance& parser = Make("JOV.StructureParser.1");
    parser.Set(u"FileName", WriteFile("v.schema", QByteArray(text.data(), std::ssize(text))));
    Structure good(d);
    good.Put(d.elements[0].offset, std::uint32_t{7});
    const QByteArray sample = ToQt(good.Close());
    const auto layout = [](const QByteArray& b) {
        files::Layout l;
        l.numbers = {{0, 4}, {4, 4}};
        if (b.size() >= 48) l.numbers.push_back({static_cast<std::size_t>(b.size() - 8), 4});
        l.pieces = {{0, 40}, {40, static_cast<std::size_t>(std::max<qsizetype>(40, b.size() - 8))}};
        return l;
    };
    const auto round = files::RunRound(
        "structure for the parser", {{"structure", sample, layout}},
        [&](const files::Sample&, const QByteArray& damaged, std::mt19937_64& rng) -> std::optional<std::string> {
            Bytes bytes(damaged.begin(), damaged.end());
            if (rng() % 2 == 0) {
                try {
                    schema::CloseStructure(bytes);
                } catch (const jov::Exception&) {
                }
            }
            const bool takeable = schema::IsStructureValid(bytes) && jov::ReadU32(bytes, jov::kSizeOffset) == d.size &&
                                  jov::ReadU32(bytes, jov::kTypeOffset) == d.DataType();
            parser.ClearSent();
            const tv::TypedValue value = Typed(bytes);
            parser.SendTyped(1, &value);
            std::size_t sent = 0;
            for (std::int32_t pin = 2; pin < 2 + std::ssize(d.elements) + 1; ++pin)
                sent += parser.SentOn(pin).size();
            if (!takeable && sent != 0) return "sent from a structure it cannot take";
            if (takeable && sent == 0) return "sent nothing from a whole structure of its own";
            return std::nullopt;
        });
    files::ExpectNoFailures(round);
}

}  // namespace
