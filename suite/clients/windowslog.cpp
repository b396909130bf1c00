// The log control's methods: records are written as their fields and read back as lines of the log file.
#include "suite/clients/windowslog.h"

#include "suite/log/log_record.h"

namespace tv {
namespace {

constexpr DispId kWrite = 1;
constexpr DispId kRead = 2;
constexpr DispId kReadFrom = 3;
// Any value but 0 would do for the readers below: they take 0 alone as success, so a missing
// control makes them return false.
constexpr std::int32_t kNoAnswer = -101;

// Splits the answer into lines and keeps their order. Lines that ParseLogLine can't read are
// skipped without notice, and an answer that isn't text counts as empty, so the result may be an
// empty list.
std::vector<CDWindowslog::Entry> EntriesOf(const Variant& lines) {
    const QByteArray bytes = lines.ToText().value_or(QString()).toUtf8();
    std::vector<CDWindowslog::Entry> entries;
    for (const QByteArray& line : bytes.split('\n'))
        if (auto record = ParseLogLine(line))
            entries.push_back({record->number, record->time, record->type, record->flags, std::move(record->source),
                               std::move(record->text)});
    return entries;
}

}  // namespace

const QUuid CDWindowslog::kClassId{"{D1394A2C-0FEB-46AC-8058-B7B2BCD1AC5E}"};

// Nothing is reported back. A flag word with its top bit set arrives negative: 0xC0020008 travels
// as -1073610744.
void CDWindowslog::Write(std::int32_t type, std::uint32_t flags, const QString& text) {
    // The flag word travels as a signed 32-bit value with the same bits.
    CallVoid(kWrite, {Variant(type), Variant(static_cast<std::int32_t>(flags)), Variant(text)});
}

}  // namespace tv

namespace tv {

bool CDWindowslog::Read(const QString& log, std::uint64_t after, std::vector<Entry>& entries, std::uint64_t& newest) {
    // Record numbers travel as doubles, which hold whole numbers exactly up to 2 to the power of
    // 53.
    Variant lines{QString()}, last{0.0};
    if (Call<std::int32_t>(
            kRead, kNoAnswer,
            {Variant(log), Variant(static_cast<double>(after)), Variant::Ref(lines), Variant::Ref(last)}) != 0)
        return false;
    // The list is replaced, not extended. It and the newest number change only after a successful
    // call.
    entries = EntriesOf(lines);
    newest = static_cast<std::uint64_t>(last.ToDouble().value_or(0));
    return true;
}

bool CDWindowslog::ReadFrom(const QString& log, std::uint64_t after, std::int64_t& offset, std::vector<Entry>& entries,
                            std::uint64_t& newest) {
    Variant place{static_cast<double>(offset)}, lines{QString()}, last{0.0};
    if (Call<std::int32_t>(kReadFrom, kNoAnswer,
                           {Variant(log), Variant(static_cast<double>(after)), Variant::Ref(place), Variant::Ref(lines),
                            Variant::Ref(last)}) != 0)
        return false;
    entries = EntriesOf(lines);
    // An answer without a usable place becomes -1, so the next call asks only for the newest
    // number and its place.
    offset = static_cast<std::int64_t>(place.ToDouble().value_or(-1));
    newest = static_cast<std::uint64_t>(last.ToDouble().value_or(0));
    return true;
}

}  // namespace tv
