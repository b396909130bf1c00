// The clients of the two unit controls, one typed method per dispatch id. Without a control window nothing is called
// and every method answers -101 (-101.0 for the play state), leaving the caller's variables as it preset them.
#pragma once

#include "suite/clients/control_client.h"
#include "suite/units/frame/unit_block.h"

#include <QByteArrayView>

#include <span>

namespace tv {

class CDUnit : public ControlClient {
public:
    static constexpr const char* kClassId = "{81485D29-20E5-4356-8061-A3552FE20ADC}";
    // The control's events: a result block is ready (its argument is the number still waiting); the program was lost.
    static constexpr DispId kResultReady = 1;
    static constexpr DispId kProgramLost = 2;
    CDUnit();

    std::int32_t Start(const QString& program);
    std::int32_t Stop();
    std::int32_t SetParam(std::int32_t index, double value);
    std::int32_t SetTextParam(std::int32_t index, const QString& text, double value = 0.0);
    std::int32_t SetParamText(std::int32_t index, const QString& text, double value = 0.0) {
        return SetTextParam(index, text, value);
    }
    // The text already in the 8-bit code page.
    std::int32_t SetTextParamA(std::int32_t index, QByteArrayView text);
    // Reads the next result block: at most `buffer.Count()` floats land in the view; 0 when a block was read, and
    // then `count` and `kind` tell what it was.
    std::int32_t ReadResult(std::int32_t& count, const ArrayView& buffer, std::int32_t& kind);
    // The same into a plain float area; nothing beyond `buffer` is written.
    std::int32_t ReadResult(std::int32_t& count, std::span<float> buffer, std::int32_t& kind);
    std::int32_t ShowUnitWindow(std::int16_t show);
    double GetPlayState();
};

class CDUnitCln final : public ControlClient {
public:
    static constexpr const char* kClassId = "{00E5B5E2-8B11-4C20-8657-1C8FCFBCC50A}";
    static constexpr DispId kResultReady = 1;
    static constexpr DispId kProgramLost = 2;
    CDUnitCln();

    std::int32_t Start(const QString& program);
    std::int32_t Stop();
    std::int32_t ShowUnitWindow(std::int16_t show);
    // Reads the pending block into the record's reserved buffer; type, kind, count and size are set on 0.
    std::int32_t ReadBlock(units::UnitBlockS& block);
    std::int32_t SetTextParam(std::int32_t index, const QString& text);
    std::int32_t SetItemText(std::int32_t index, const QString& text) { return SetTextParam(index, text); }
    // Index -1 sets the item count, -2 selects the item that the following writes address.
    std::int32_t SetIntParam(std::int32_t index, std::int32_t value);
    std::int32_t SetItemInt(std::int32_t index, std::int32_t value) { return SetIntParam(index, value); }
    std::int32_t SetFloatParam(std::int32_t index, float value);
    std::int32_t SetDoubleParam(std::int32_t index, double value);
    std::int32_t GetPendingBlockSize(std::uint32_t& bytes);
    // `bytes` goes in as the size the caller would reserve and comes back as the size to reserve.
    std::int32_t GetMaxBlockSize(std::uint32_t& bytes);
    std::int32_t NegotiateBlockSize(std::uint32_t& bytes) { return GetMaxBlockSize(bytes); }
};

}  // namespace tv
