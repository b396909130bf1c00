// The JOV 220 device: its channel, gains and sampling rates, on the device family's control.
#include "components/devices/common/device_family.h"

namespace {
constexpr jov::devices::FamilyMember kMember{.caption = "JOV 220",
                                             .type = 16,
                                             .sheetTitle = "JOV 220 - настройка параметров",
                                             .version = 0x10000,
                                             .emptyRateReadsZero = false,
                                             .serialOnStop = true,
                                             .pageKeepsOwnDeviceOpen = true,
                                             .gainShare = 0.05};
}  // namespace

class CJOV_220Ctrl final : public jov::devices::CDeviceFamilyCtrl {
public:
    CJOV_220Ctrl() : CDeviceFamilyCtrl(kMember) {}
    static void Describe(tv::Members<CJOV_220Ctrl>& m) { DescribeFamily(m); }
};
// The class factory has always registered the ProgID without "JOV.", while GetCompInfo names it with it; both
// spellings are registered, so that the catalogue's ProgID finds the class too.
JOV_COMPONENT(CJOV_220Ctrl,
              {.progId = "JOV_220.1",
               .name = "JOV 220",
               .group = jov::Group::Device,
               .icon = "220",
               .help = "Выбирает устройство JOV 220, устанавливает усиление каналов и частоты дискретизации АЦП и ЦАП",
               .classId = "{57FA99B3-AAE8-4F87-88C3-0B2FE44C98C8}",
               .compInfoProgId = "JOV.JOV_220.1"})
