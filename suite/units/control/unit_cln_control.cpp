// The second unit control: runs one unit program like the first, with typed parameters, and hands its results out as
// whole blocks that the reader takes into a record it reserved; one ready event (1) for each block, event 2 when
// the program was lost.
#include "platform/automation/control.h"
#include "platform/automation/library.h"
#include "suite/units/frame/unit_host.h"
#include "suite/units/programs/programs.h"

#include <algorithm>
#include <cstring>

namespace {

using namespace tv::units;

// The bytes of one element of a block of that type, for the count of a block that was cut.
std::size_t ElementBytes(BlockType type) {
    switch (type) {
        case BlockType::Text:
            return sizeof(char16_t);
        case BlockType::Value:
        case BlockType::Int32Array:
        case BlockType::FloatArray:
            return 4;
        case BlockType::DoubleArray:
            return 8;
        default:
            return 1;
    }
}

class UnitClnControl final : public tv::Control {
public:
    UnitClnControl() { tv::units::LoadSuitePrograms(); }

    static void Describe(tv::Members<UnitClnControl>& members) {
        members.Method(1, "Start", "Starts the unit program of that name; 0 when it runs", &UnitClnControl::Start)
            .Method(2, "Stop", "Stops the unit program", &UnitClnControl::Stop)
            .Method(3, "ShowUnitWindow", "Shows (nonzero) or hides (0) the unit program's window",
                    &UnitClnControl::ShowUnitWindow)
            .Method(5, "ReadBlock", "Takes the next block into the record's buffer, at most its size",
                    &UnitClnControl::ReadBlock)
            .Method(6, "SetTextParam", "Writes a text parameter", &UnitClnControl::SetTextParam)
            .Method(7, "SetIntParam", "Writes an integer parameter; -1 sets the item count, -2 selects an item",
                    &UnitClnControl::SetIntParam)
            .Method(8, "SetFloatParam", "Writes a float parameter", &UnitClnControl::SetFloatParam)
            .Method(9, "SetDoubleParam", "Writes a double parameter", &UnitClnControl::SetDoubleParam)
            .Method(10, "GetPendingBlockSize", "The bytes of the block waiting now",
                    &UnitClnControl::GetPendingBlockSize)
            .Method(11, "GetMaxBlockSize", "The bytes to reserve: at least the caller's, at least the largest block",
                    &UnitClnControl::GetMaxBlockSize);
    }

    ~UnitClnControl() override { host_.Stop(); }

    std::int32_t Start(QString name) { return host_.Start(name, Handle()); }
    std::int32_t Stop() { return host_.Stop(); }
    std::int32_t ShowUnitWindow(std::int16_t show) { return host_.ShowWindow(show != 0); }
    std::int32_t SetTextParam(std::int32_t index, QString text) { return host_.SetText(index, std::move(text), 0); }
    std::int32_t SetIntParam(std::int32_t index, std::int32_t value) { return host_.SetValue(index, value); }
    std::int32_t SetFloatParam(std::int32_t index, float value) { return host_.SetValue(index, value); }
    std::int32_t SetDoubleParam(std::int32_t index, double value) { return host_.SetValue(index, value); }

    // The caller passes the size it means to reserve and gets back what to reserve, never less than it asked.
    std::int32_t GetMaxBlockSize(std::uint32_t& bytes) {
        if (!host_.Running()) return kNotRunning;
        bytes = std::max(bytes, host_.Program()->MaxBlockBytes());
        return kOk;
    }
    std::int32_t GetPendingBlockSize(std::uint32_t& bytes) {
        const UnitResult* next = host_.Next();
        if (next == nullptr) return kNothingWaiting;
        bytes = static_cast<std::uint32_t>(next->bytes.size());
        return kOk;
    }

    // `buffer` is the record's reserved buffer: the block's bytes go there, cut to its size, and nothing beyond.
    // Size and count then tell what was copied.
    std::int32_t ReadBlock(tv::Block buffer, std::int32_t& type, std::int32_t& kind, std::int32_t& count,
                           std::int32_t& size) {
        std::optional<UnitResult> result = host_.TakeNext();
        if (!result) return kNothingWaiting;
        const std::span<std::uint8_t> room = buffer.Bytes();
        const std::size_t copied = std::min(room.size(), result->bytes.size());
        if (copied != 0) std::memcpy(room.data(), result->bytes.data(), copied);
        type = static_cast<std::int32_t>(result->type);
        kind = result->kind;
        size = static_cast<std::int32_t>(copied);
        count = copied == result->bytes.size() ? result->count
                                               : static_cast<std::int32_t>(copied / ElementBytes(result->type));
        return kOk;
    }

protected:
    tv::LResult WindowProc(tv::Message message, tv::WParam wParam, tv::LParam lParam) override {
        // The ready event of this control carries no argument.
        if (host_.Deliver(*this, message, [this] { tv::Fire(*this, 1); })) return 0;
        return Control::WindowProc(message, wParam, lParam);
    }
    void OnClose() override { host_.Stop(); }

private:
    UnitHost host_;
};

}  // namespace

TV_CONTROL_LIBRARY(UnitClnControl, {.progId = "Suite.UnitCln.1", .classId = "{00E5B5E2-8B11-4C20-8657-1C8FCFBCC50A}"})
