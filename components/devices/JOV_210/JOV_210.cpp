// The JOV 210 device: its channel, gains and sampling rates, on the device family's control.
#include "components/devices/common/device_family.h"

namespace {
constexpr jov::devices::FamilyMember kMember{.caption = "JOV 210",
                                             .type = 10,
                                             .sheetTitle = "JOV 210 - настройка параметров",
                                             .version = 0x10000,
                                             .emptyRateReadsZero = false,
                                             .serialOnStop = true,
                                             .pageKeepsOwnDeviceOpen = false,
                                             .gainShare = 0.05};
}  // namespace

class CJOV_210Ctrl final : public jov::devices::CDeviceFamilyCtrl {
public:
    CJOV_210Ctrl() : CDeviceFamilyCtrl(kMember) {}
    static void Describe(tv::Members<CJOV_210Ctrl>& m) { DescribeFamily(m); }
};
// The class factory has always registered the ProgID without "JOV.", while GetCompInfo names it with it; both
// spellings are registered, so that the catalogue's ProgID finds the class too.
JOV_COMPONENT(CJOV_210Ctrl,
              {.progId = "JOV_210.1",
               .name = "JOV 210",
               .group = jov::Group::Device,
               .icon = "210",
               .help = "Выбирает устройство JOV 210, устанавливает усиление каналов и частоты дискретизации АЦП и ЦАП",
               .classId = "{5CBE73D7-0CCC-44CE-9EE3-248826E031A9}",
               .compInfoProgId = "JOV.JOV_210.1"})
