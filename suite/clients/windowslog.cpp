// The log control's one method.
#include "suite/clients/windowslog.h"

namespace tv {
namespace {

constexpr DispId kWrite = 1;

}  // namespace

const QUuid CDWindowslog::kClassId{"{D1394A2C-0FEB-46AC-8058-B7B2BCD1AC5E}"};

void CDWindowslog::Write(std::int32_t type, std::uint32_t flags, const QString& text) {
    // The flag word travels as a signed 32-bit value with the same bits.
    CallVoid(kWrite, {Variant(type), Variant(static_cast<std::int32_t>(flags)), Variant(text)});
}

}  // namespace tv
