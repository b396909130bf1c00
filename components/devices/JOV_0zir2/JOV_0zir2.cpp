// The JOV 0zir2 device: its channel, gains and sampling rates, on the device family's control.
#include "components/devices/common/device_family.h"

namespace {
constexpr jov::devices::FamilyMember kMember{.caption = "JOV 0zir2",
                                             .type = 15,
                                             .sheetTitle = "JOV 0zir2 - настройка параметров",
                                             .version = 0x30000,
                                             .emptyRateReadsZero = true,
                                             .serialOnStop = true,
                                             .pageKeepsOwnDeviceOpen = false,
                                             .gainShare = 0.05};
}  // namespace

class CJOV_0zir2Ctrl final : public jov::devices::CDeviceFamilyCtrl {
public:
    CJOV_0zir2Ctrl() : CDeviceFamilyCtrl(kMember) {}
    static void Describe(tv::Members<CJOV_0zir2Ctrl>& m) { DescribeFamily(m); }
};

JOV_COMPONENT(
    CJOV_0zir2Ctrl,
    {.progId = "JOV.JOV_0zir2.1",
     .name = "JOV 0zir2",
     .group = jov::Group::Device,
     .icon = "0z2",
     .help = "Выбирает устройство JOV 0zir2, устанавливает усиление каналов и частоты дискретизации АЦП и ЦАП",
     .classId = "{9D91A524-BCC2-4977-8202-14E6C2E2EDAB}"})
