// The JOV 0did4/0zor8 device: its channel, gains and sampling rates, on the device family's control.
#include "components/devices/common/device_family.h"

namespace {
// The sheet's title names the 0zor8 alone, as the library always had it.
constexpr jov::devices::FamilyMember kMember{.caption = "JOV 0did4/0zor8",
                                             .type = 14,
                                             .sheetTitle = "JOV 0zor8 - настройка параметров",
                                             .version = 0x10000,
                                             .emptyRateReadsZero = true,
                                             .serialOnStop = false,
                                             .pageKeepsOwnDeviceOpen = false,
                                             .gainShare = 0.05};
}  // namespace

class CJovInputGainCtrl final : public jov::devices::CDeviceFamilyCtrl {
public:
    CJovInputGainCtrl() : CDeviceFamilyCtrl(kMember) {}
    static void Describe(tv::Members<CJovInputGainCtrl>& m) { DescribeFamily(m); }
};

JOV_COMPONENT(
    CJovInputGainCtrl,
    {.progId = "JOV.JOV_0xxx40xxx8.1",
     .name = "JOV 0did4/0zor8",
     .group = jov::Group::Device,
     .icon = "КУ",
     .help = "Выбирает устройство JOV 0did4/0zor8, устанавливает усиление каналов и частоты дискретизации АЦП и ЦАП",
     .classId = "{4284E645-9AA4-44B6-BB53-28F603629FE4}"})
