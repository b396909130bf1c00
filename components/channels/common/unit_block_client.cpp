// The second unit control's client: making it as a hidden child, starting it and reading its result blocks.
#include "components/channels/common/unit_block_client.h"

#include <new>

namespace jov::channels {
namespace {

// Drives one unit control held in unit_; while that is null, starting and reading fail and
// stopping does nothing. Start reserves block_ once for the largest block and ReadBlock refills
// it, while ReadFreshBlock reserves a new record for the pending block alone. FloatsOf checks a
// block's type and sizes before copying its floats out.
constexpr std::int32_t kFloatArray = 7;

}  // namespace

bool UnitBlockClient::Create(tv::Window* parent, tv::ControlSite* site) {
    auto unit = std::make_unique<tv::CDUnitCln>();
    if (!unit->Create(parent, site, kControlId, {}, false)) return false;
    unit_ = std::move(unit);
    return true;
}

bool UnitBlockClient::Start(const QString& program, const std::function<void(tv::CDUnitCln&)>& write, bool show) {
    if (unit_ == nullptr) return false;
    std::uint32_t bytes = 0;
    // The chain stops at the first failure, so the size is asked for only after a successful
    // start, and the reserve uses only a size that was really answered.
    if (unit_->Start(program) != 0 || unit_->GetMaxBlockSize(bytes) != 0 || block_.Reserve(bytes) != 0) {
        unit_->Stop();
        unit_.reset();
        return false;
    }
    if (write) write(*unit_);
    unit_->ShowUnitWindow(show ? 1 : 0);
    return true;
}

void UnitBlockClient::Stop() {
    if (unit_ != nullptr) unit_->Stop();
}

void UnitBlockClient::Close() {
    Stop();
    unit_.reset();
}

bool UnitBlockClient::ReadBlock() {
    return unit_ != nullptr && unit_->ReadBlock(block_) == 0;
}

std::optional<tv::units::UnitBlockS> UnitBlockClient::ReadFreshBlock() {
    if (unit_ == nullptr) return std::nullopt;
    std::uint32_t bytes = 0;
    if (unit_->GetPendingBlockSize(bytes) != 0) return std::nullopt;
    tv::units::UnitBlockS block;
    if (block.Reserve(bytes) != 0 || unit_->ReadBlock(block) != 0) return std::nullopt;
    return block;
}

std::optional<std::vector<float>> FloatsOf(const tv::units::UnitBlockS& block) {
    // Negative values must go before the casts below, which would turn them into huge unsigned
    // sizes.
    if (block.type != kFloatArray || block.count < 0 || block.size < 0) return std::nullopt;
    const auto size = static_cast<std::size_t>(block.size);
    if (size > static_cast<std::size_t>(block.count) * sizeof(float)) return std::nullopt;
    std::vector<float> values;
    try {
        // Rounded up so that the copy has room for every byte. With count 3 and size 10, 10 is
        // within 12, three floats are allocated, and the final resize leaves two.
        values.resize((size + sizeof(float) - 1) / sizeof(float));
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    if (block.GetArray(values) != 0) return std::nullopt;
    values.resize(size / sizeof(float));  // a trailing partial float is no value
    return values;
}

}  // namespace jov::channels
