// The unit control: runs one unit program, started by name, takes numbered parameters as numbers or texts, and hands
// its results out as blocks of floats, one ready event (1) for each; event 2 tells that the program was lost.
#include "platform/automation/control.h"
#include "platform/automation/library.h"
#include "platform/files/cp1251.h"
#include "suite/units/frame/unit_host.h"
#include "suite/units/programs/programs.h"

#include <algorithm>

namespace {

using namespace tv::units;

class UnitControl final : public tv::Control {
public:
    UnitControl() { tv::units::LoadSuitePrograms(); }

    static void Describe(tv::Members<UnitControl>& members) {
        members.Method(1, "Stop", "Stops the unit program", &UnitControl::Stop)
            .Method(5, "ReadResult", "Reads the next result block into the buffer, at most its count of floats",
                    &UnitControl::ReadResult)
            .Method(7, "Start", "Starts the unit program of that name; 0 when it runs", &UnitControl::Start)
            .Method(8, "SetParam", "Writes a numbered parameter", &UnitControl::SetParam)
            .Method(12, "ShowUnitWindow", "Shows (nonzero) or hides (0) the unit program's window",
                    &UnitControl::ShowUnitWindow)
            .Method(17, "GetPlayState", "The position of a playing program; -2 when nothing plays",
                    &UnitControl::GetPlayState)
            .Method(23, "SetTextParamA", "Writes a text parameter given as 8-bit text", &UnitControl::SetTextParamA)
            .Method(28, "SetTextParam", "Writes a text parameter and the number beside it", &UnitControl::SetTextParam);
    }

    ~UnitControl() override { host_.Stop(); }

    std::int32_t Start(QString name) { return host_.Start(name, Handle()); }
    std::int32_t Stop() { return host_.Stop(); }
    std::int32_t SetParam(std::int32_t index, double value) { return host_.SetValue(index, value); }
    std::int32_t SetTextParam(std::int32_t index, QString text, double value) {
        return host_.SetText(index, std::move(text), value);
    }
    // The 8-bit text in code page 1251, up to its first NUL.
    std::int32_t SetTextParamA(std::int32_t index, tv::Block text) {
        const std::span<const std::uint8_t> bytes = text.Bytes();
        const auto end = std::find(bytes.begin(), bytes.end(), std::uint8_t{0});
        const QByteArrayView view(bytes.data(), end - bytes.begin());
        return host_.SetText(index, tv::DecodeCp1251(view), 0);
    }
    std::int32_t ShowUnitWindow(std::int16_t show) { return host_.ShowWindow(show != 0); }
    double GetPlayState() {
        // Without a program nothing plays, which its readers take as the end of playback.
        return host_.Running() ? host_.Program()->PlayState() : -2.0;
    }

    // The buffer's count is the caller's capacity: a longer block is cut to it, and nothing beyond it is written.
    // Readers of this control read floats only, so a block of another type is taken and dropped.
    std::int32_t ReadResult(std::int32_t& count, tv::ArrayView buffer, std::int32_t& kind) {
        std::optional<UnitResult> result = host_.TakeNext();
        if (!result) return kNothingWaiting;
        if (!result->HoldsFloats()) return kWrongBlockType;
        count = static_cast<std::int32_t>(result->CopyFloats(buffer.WritableFloats()));
        kind = result->kind;
        return kOk;
    }

protected:
    tv::LResult WindowProc(tv::Message message, tv::WParam wParam, tv::LParam lParam) override {
        // The ready event carries the number of blocks still waiting.
        const auto ready = [this] { tv::Fire(*this, 1, static_cast<std::int32_t>(host_.Waiting())); };
        if (host_.Deliver(*this, message, ready)) return 0;
        return Control::WindowProc(message, wParam, lParam);
    }
    void OnClose() override { host_.Stop(); }

private:
    UnitHost host_;
};

}  // namespace

TV_CONTROL_LIBRARY(UnitControl, {.progId = "Suite.Unit.1", .classId = "{81485D29-20E5-4356-8061-A3552FE20ADC}"})
