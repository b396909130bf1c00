// The JOV 230 device: its channel, gains and sampling rates, on the device family's control.
#include "components/devices/common/device_family.h"

namespace {
constexpr jov::devices::FamilyMember kMember{.caption = "JOV 230",
                                             .type = 17,
                                             .sheetTitle = "JOV 230 - настройка параметров",
                                             .version = 0x10000,
                                             .emptyRateReadsZero = false,
                                             .serialOnStop = true,
                                             .pageKeepsOwnDeviceOpen = false,
                                             .gainShare = 0.05};
}  // namespace

class CJOV_230Ctrl final : public jov::devices::CDeviceFamilyCtrl {
public:
    CJOV_230Ctrl() : CDeviceFamilyCtrl(kMember) {}
    static void Describe(tv::Members<CJOV_230Ctrl>& m) { DescribeFamily(m); }
};
// The class factory has always registered the ProgID without "JOV.", while GetCompInfo names it with it; both
// spellings are registered, so that the catalogue's ProgID finds the class too.
JOV_COMPONENT(CJOV_230Ctrl,
              {.progId = "JOV_230.1",
               .name = "JOV 230",
               .group = jov::Group::Device,
               .icon = "230",
               .help = "Выбирает устройство JOV 230, устанавливает усиление каналов и частоты дискретизации АЦП и ЦАП",
               .classId = "{108F5498-4FCB-4CF1-A644-9F27303C437C}",
               .compInfoProgId = "JOV.JOV_230.1"})
