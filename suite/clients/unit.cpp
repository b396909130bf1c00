// Dispatch calls of the unit clients.
#include "suite/clients/unit.h"

#include <algorithm>

namespace tv {
namespace {

// Takes a by-reference answer back into the caller's variable when the control wrote one of its type.
template <class T>
void TakeBack(const Variant& holder, T& target) {
    // When the holder's answer is not a T, the target is left alone, so the value the caller
    // preset survives.
    if (auto value = detail::FromVariant<T>(holder)) target = *value;
}

}  // namespace

CDUnit::CDUnit() : ControlClient(QUuid::fromString(QLatin1String(kClassId))) {}

// Dispatch ids belong to one control only: 1 stops the unit here but starts it in CDUnitCln, so
// calls can't be moved between the two classes by number.
std::int32_t CDUnit::Start(const QString& program) {
    return Call<std::int32_t>(7, kNoAnswer, {program});
}
std::int32_t CDUnit::Stop() {
    return Call<std::int32_t>(1, kNoAnswer);
}
std::int32_t CDUnit::SetParam(std::int32_t index, double value) {
    return Call<std::int32_t>(8, kNoAnswer, {index, value});
}
std::int32_t CDUnit::SetTextParam(std::int32_t index, const QString& text, double value) {
    return Call<std::int32_t>(28, kNoAnswer, {index, text, value});
}
// The bytes go out as they are in a byte block, without any text conversion; an empty view sends
// an empty block.
std::int32_t CDUnit::SetTextParamA(std::int32_t index, QByteArrayView text) {
    Block bytes(std::vector<std::uint8_t>(text.begin(), text.end()));
    return Call<std::int32_t>(23, kNoAnswer, {index, bytes});
}
std::int32_t CDUnit::ShowUnitWindow(std::int16_t show) {
    return Call<std::int32_t>(12, kNoAnswer, {show});
}
double CDUnit::GetPlayState() {
    return Call<double>(17, kNoAnswer);
}

std::int32_t CDUnit::ReadResult(std::int32_t& count, const ArrayView& buffer, std::int32_t& kind) {
    // The holders are seeded with the caller's values, so the control receives those as input. It
    // writes its answers into them through Ref, so they must live until the call has returned.
    Variant countHolder(count);
    Variant kindHolder(kind);
    const std::int32_t status =
        Call<std::int32_t>(5, kNoAnswer, {Variant::Ref(countHolder), buffer, Variant::Ref(kindHolder)});
    // Any other status, kNoAnswer included, leaves count and kind as the caller set them.
    if (status == 0) {
        TakeBack(countHolder, count);
        TakeBack(kindHolder, kind);
    }
    return status;
}

// The window is checked before anything else so that no array is allocated for a call that can't
// be made.
std::int32_t CDUnit::ReadResult(std::int32_t& count, std::span<float> buffer, std::int32_t& kind) {
    if (!HasWindow()) return kNoAnswer;
    const ArrayView area = ArrayView::NewFloats(buffer.size());
    // Starting at 0 means that nothing is copied when the control reports success but gives no
    // usable count.
    std::int32_t read = 0;
    const std::int32_t status = ReadResult(read, area, kind);
    if (status == 0) {
        // The count is raised to 0 before the cast, because a negative one would turn into a huge
        // size. With room for 256 floats, an answer of 300 copies 256 and an answer of -5 copies
        // none.
        const std::size_t n = std::min(buffer.size(), static_cast<std::size_t>(std::max(read, 0)));
        std::copy_n(area.Floats().begin(), n, buffer.begin());
        // The caller gets the count as reported, which can be larger than the number of floats
        // copied; limit it to the buffer's size before using it as an index.
        count = read;
    }
    return status;
}

CDUnitCln::CDUnitCln() : ControlClient(QUuid::fromString(QLatin1String(kClassId))) {}

std::int32_t CDUnitCln::Start(const QString& program) {
    return Call<std::int32_t>(1, kNoAnswer, {program});
}
std::int32_t CDUnitCln::Stop() {
    return Call<std::int32_t>(2, kNoAnswer);
}
std::int32_t CDUnitCln::ShowUnitWindow(std::int16_t show) {
    return Call<std::int32_t>(3, kNoAnswer, {show});
}
std::int32_t CDUnitCln::SetTextParam(std::int32_t index, const QString& text) {
    return Call<std::int32_t>(6, kNoAnswer, {index, text});
}
// This control has one id per value type, 7 for integers, 8 for floats and 9 for doubles, where
// CDUnit sends its numbers as doubles through a single id.
std::int32_t CDUnitCln::SetIntParam(std::int32_t index, std::int32_t value) {
    return Call<std::int32_t>(7, kNoAnswer, {index, value});
}
std::int32_t CDUnitCln::SetFloatParam(std::int32_t index, float value) {
    return Call<std::int32_t>(8, kNoAnswer, {index, value});
}
std::int32_t CDUnitCln::SetDoubleParam(std::int32_t index, double value) {
    return Call<std::int32_t>(9, kNoAnswer, {index, value});
}

std::int32_t CDUnitCln::GetPendingBlockSize(std::uint32_t& bytes) {
    Variant holder(bytes);
    const std::int32_t status = Call<std::int32_t>(10, kNoAnswer, {Variant::Ref(holder)});
    if (status == 0) TakeBack(holder, bytes);
    return status;
}

std::int32_t CDUnitCln::GetMaxBlockSize(std::uint32_t& bytes) {
    // The holder must start with the caller's size, since the control takes it as the proposal
    // that it answers.
    Variant holder(bytes);
    const std::int32_t status = Call<std::int32_t>(11, kNoAnswer, {Variant::Ref(holder)});
    if (status == 0) TakeBack(holder, bytes);
    return status;
}

// The buffer is passed as it stands and must have been reserved beforehand. The four describing
// fields go by reference through holders, and the record takes them over only on status 0, so a
// failed read keeps its old description.
std::int32_t CDUnitCln::ReadBlock(units::UnitBlockS& block) {
    Variant type(block.type), kind(block.kind), count(block.count), size(block.size);
    const std::int32_t status = Call<std::int32_t>(
        5, kNoAnswer, {block.buffer, Variant::Ref(type), Variant::Ref(kind), Variant::Ref(count), Variant::Ref(size)});
    if (status == 0) {
        TakeBack(type, block.type);
        TakeBack(kind, block.kind);
        TakeBack(count, block.count);
        TakeBack(size, block.size);
    }
    return status;
}

}  // namespace tv
