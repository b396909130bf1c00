// The numbers that host and components agree on: pin types, pin sides, value kinds, event ids, window messages and
// palette groups. Stored projects and peers rely on every value here.
#pragma once

#include "platform/automation/dispatch.h"
#include "platform/window/messages.h"

#include <cstdint>

namespace jov {

enum class PinType : std::int32_t {
    OUT_SIGNAL = 1,
    IN_SIGNAL = 2,
    OUT_BOOL = 3,
    IN_BOOL = 4,
    OUT_POLYSIGNAL = 5,
    IN_POLYSIGNAL = 6,
    OUT_CONTROLS = 7,
    IN_CONTROLS = 8,
    OUT_POWER = 9,
    IN_POWER = 10,
    OUT_ALL = 11,
    IN_ALL = 12,
    OUT_STRING = 13,
    IN_STRING = 14,
    OUT_PARRAY = 17,
    IN_PARRAY = 18,
    OUT_MANAGE = 19,
    IN_MANAGE = 20,
    OUT_PARRAY_STRING = 21,
    IN_PARRAY_STRING = 22,
    OUT_EXCEL_INTERFACE = 23,
    IN_EXCEL_INTERFACE = 24,
    OUT_DOUBLE = 25,
    IN_DOUBLE = 26,
    OUT_STRUCTURE = 27,
    IN_STRUCTURE = 28,
};

inline constexpr bool IsOutput(PinType type) {
    return (static_cast<std::int32_t>(type) & 1) != 0;
}

enum class PinSide : std::int32_t { Left = 1, Right = 2, Top = 5, Bottom = 6 };

// The kind that travels with every value.
namespace kind {
inline constexpr std::int32_t kInteger = 0;
inline constexpr std::int32_t kFloat = 1;
inline constexpr std::int32_t kManager = 3;
inline constexpr std::int32_t kText = 4;
inline constexpr std::int32_t kLabelledText = 5;
inline constexpr std::int32_t kFloat7 = 7;
inline constexpr std::int32_t kFloat8 = 8;
inline constexpr std::int32_t kDispatch = 13;
inline constexpr std::int32_t kDouble = 14;
inline constexpr std::int32_t kElementRecord = 18;
inline constexpr std::int32_t kAlignedSet = 24;
inline constexpr std::int32_t kStructure = 26;
inline constexpr std::int32_t kFloatArray = 101;
inline constexpr std::int32_t kStringArray = 104;

inline constexpr bool IsFloat(std::int32_t k) {
    return k == kFloat || k == kFloat7 || k == kFloat8;
}
}  // namespace kind

// Every host buffer holds this many elements, and no sender sends more.
inline constexpr std::int32_t kArrayCapacity = 500000;
// The host keeps records for pin numbers 1 to this and no more, so no component builds a pin beyond it.
inline constexpr std::int32_t kMaxPins = 100;

// Control events that components fire to the host.
namespace event {
inline constexpr tv::DispId kCreateConnector = 101;
inline constexpr tv::DispId kPlaceConnector = 102;
inline constexpr tv::DispId kDefineView = 103;
inline constexpr tv::DispId kShowProperties = 104;
inline constexpr tv::DispId kMouseNearContact = 105;
inline constexpr tv::DispId kConnectorPoint = 107;
inline constexpr tv::DispId kComponentGeometry = 108;
inline constexpr tv::DispId kGetJovIDispatch = 109;
inline constexpr tv::DispId kRequestType = 111;
inline constexpr tv::DispId kMessageFromComponent = 112;
inline constexpr tv::DispId kSetPageGrid = 114;
inline constexpr tv::DispId kSetPageForeColor = 115;
inline constexpr tv::DispId kSetPageBackColor = 116;
inline constexpr tv::DispId kSetPageName = 117;
inline constexpr tv::DispId kRequestChannels = 118;
inline constexpr tv::DispId kConnectToServer = 119;
inline constexpr tv::DispId kGetMaxQuanDac = 120;
inline constexpr tv::DispId kServerCurrentTime = 121;
inline constexpr tv::DispId kServerGetData = 122;
inline constexpr tv::DispId kServerKeepChannelInUse = 123;
inline constexpr tv::DispId kRegistration = 139;
inline constexpr tv::DispId kGetFloatBuffer = 140;
inline constexpr tv::DispId kGetCompPropertyBool = 141;
inline constexpr tv::DispId kGetCompPropertyLong = 142;
inline constexpr tv::DispId kGetCompPropertyFloat = 143;
inline constexpr tv::DispId kGetCompPropertyBstr = 144;
inline constexpr tv::DispId kGetProjectName = 145;
inline constexpr tv::DispId kGetGuid = 146;
inline constexpr tv::DispId kGetComponentInfo = 147;
inline constexpr tv::DispId kGetStringBuffer = 148;
inline constexpr tv::DispId kContactPinInformation = 149;
inline constexpr tv::DispId kRefreshStandardSize = 150;
inline constexpr tv::DispId kChangeGenParam = 151;
inline constexpr tv::DispId kShowScadaConsole = 152;
inline constexpr tv::DispId kHideScadaConsole = 153;
inline constexpr tv::DispId kPrintScadaConsole = 154;
inline constexpr tv::DispId kShowPage = 157;
inline constexpr tv::DispId kGetDoubleBuffer = 158;
inline constexpr tv::DispId kGetScrollPosition = 159;
inline constexpr tv::DispId kPinValueFloat = 161;
inline constexpr tv::DispId kPinValueInt = 162;
inline constexpr tv::DispId kPinValueText = 163;
inline constexpr tv::DispId kPinValueArray = 164;
inline constexpr tv::DispId kGetViewOffsets = 178;

// Events that single families declare: property managers, the OPC input, the host's unit services.
inline constexpr tv::DispId kSetCompPropertyBool = 125;
inline constexpr tv::DispId kSetCompPropertyLong = 126;
inline constexpr tv::DispId kSetCompPropertyFloat = 127;
inline constexpr tv::DispId kSetCompPropertyBstr = 128;
inline constexpr tv::DispId kInputDataChanged = 130;
inline constexpr tv::DispId kFilterRegistration = 155;
inline constexpr tv::DispId kSpare156 = 156;  // three integers; no one gives it a meaning
inline constexpr tv::DispId kFormulaRegistration = 160;
// The meter, synchronisation and spectrum services' registrations and settings span these ids, 178 excepted.
inline constexpr tv::DispId kFirstUnitServiceEvent = 165;
inline constexpr tv::DispId kLastUnitServiceEvent = 202;
inline constexpr tv::DispId kAverageTime = 184;      // its last argument is a float
inline constexpr tv::DispId kCalculationTime = 186;  // its last argument is a float
}  // namespace event

// The events by which the meters tell the host's meter services their registration and settings: (window, instance
// index) and then the value.
namespace meter_event {
inline constexpr tv::DispId kNewDcVoltmeter = 165;
inline constexpr tv::DispId kDcAverageTime = 166;
inline constexpr tv::DispId kDcChannel = 167;
inline constexpr tv::DispId kNewVibrometer = 168;
inline constexpr tv::DispId kVibrometerAverageTime = 169;
inline constexpr tv::DispId kVibrometerChannel = 170;
inline constexpr tv::DispId kVibrometerMeasureType = 171;
inline constexpr tv::DispId kVibrometerFilter = 172;
inline constexpr tv::DispId kNewAcVoltmeter = 173;
inline constexpr tv::DispId kAcAverageTime = 174;
inline constexpr tv::DispId kAcChannel = 175;
inline constexpr tv::DispId kAcMeasureType = 176;
inline constexpr tv::DispId kAcScale = 177;
// The synchronisation service: a new registration, then its input port, output port (texts) and baud rate.
inline constexpr tv::DispId kNewSynchronization = 179;
inline constexpr tv::DispId kSynchronizationString1 = 180;
inline constexpr tv::DispId kSynchronizationString2 = 181;
inline constexpr tv::DispId kSynchronizationValue = 182;
// The narrow-band spectrum service: a new registration, then its settings.
inline constexpr tv::DispId kNewSpectrUzk = 183;
inline constexpr tv::DispId kSpectrumAverageTime = event::kAverageTime;
inline constexpr tv::DispId kSpectrumFrequencyRange = 185;
inline constexpr tv::DispId kSpectrumCalculationTime = event::kCalculationTime;
inline constexpr tv::DispId kSpectrumCalculationType = 187;
inline constexpr tv::DispId kSpectrumAnalysisType = 188;
inline constexpr tv::DispId kSpectrumFunctionType = 189;
inline constexpr tv::DispId kSpectrumScaleType = 190;
inline constexpr tv::DispId kSpectrumFrequencyResolution = 191;
inline constexpr tv::DispId kSpectrumDiffOrIntegration = 192;
inline constexpr tv::DispId kSpectrumServerChannelNumber = 193;
inline constexpr tv::DispId kSpectrumActivate = 194;
inline constexpr tv::DispId kSpectrumCalculationMaximum = 195;
inline constexpr tv::DispId kSpectrumCalculationMean = 196;
inline constexpr tv::DispId kSpectrumMedianFiltration = 197;
inline constexpr tv::DispId kNewPowerMeter = 198;
inline constexpr tv::DispId kPowerAverageTime = 199;
inline constexpr tv::DispId kPowerChannel1 = 200;
inline constexpr tv::DispId kPowerChannel2 = 201;
}  // namespace meter_event

// Dispatch ids of the base, the same in every component.
namespace dispid {
inline constexpr tv::DispId kCompWidth = 206;
inline constexpr tv::DispId kCompHeight = 207;
inline constexpr tv::DispId kLeftX = 208;
inline constexpr tv::DispId kLeftY = 209;
inline constexpr tv::DispId kCaption = 210;
inline constexpr tv::DispId kUniqueIdent = 211;
inline constexpr tv::DispId kSecondIdent = 212;
inline constexpr tv::DispId kHasLeftOffset = 213;
inline constexpr tv::DispId kSavedHwnd = 219;
inline constexpr tv::DispId kLabelHwnd = 221;
inline constexpr tv::DispId kHasRightOffset = 222;
inline constexpr tv::DispId kIdentModify = 223;
inline constexpr tv::DispId kIsSource = 226;
inline constexpr tv::DispId kIsVisibleAtRunTime = 230;
inline constexpr tv::DispId kHelpString = 231;
inline constexpr tv::DispId kQueue = 232;
inline constexpr tv::DispId kMeDispatch = 233;
inline constexpr tv::DispId kWidth = 236;
inline constexpr tv::DispId kHeight = 237;
inline constexpr tv::DispId kLeft = 238;
inline constexpr tv::DispId kTop = 239;
inline constexpr tv::DispId kConfiguration = 248;
inline constexpr tv::DispId kQueOnRun = 252;
inline constexpr tv::DispId kGetMethodsDisp = 225;
inline constexpr tv::DispId kRefreshData = 227;
inline constexpr tv::DispId kConnectionInfo = 228;
inline constexpr tv::DispId kContactCaption = 229;
inline constexpr tv::DispId kRefreshDataArray1 = 235;
inline constexpr tv::DispId kFillChannels = 240;
inline constexpr tv::DispId kRemoveAllChannels = 241;
inline constexpr tv::DispId kApplyChannels = 242;
inline constexpr tv::DispId kRefreshData2 = 244;
inline constexpr tv::DispId kFillDevices = 245;
inline constexpr tv::DispId kOnChangeGenParam = 246;
inline constexpr tv::DispId kRefreshData3 = 247;
inline constexpr tv::DispId kPostRunFromScada = 250;
inline constexpr tv::DispId kGetUncertainData = 251;
inline constexpr tv::DispId kRefreshData5 = 253;
inline constexpr tv::DispId kResetMemoryLeak = 254;
inline constexpr tv::DispId kGetMemoryLeak = 255;
inline constexpr tv::DispId kRefreshDataU = 256;
}  // namespace dispid

// Window messages between host and components.
namespace message {
inline constexpr tv::Message kPeerClosed = tv::UserMessage(205);
inline constexpr tv::Message kPublishPins = tv::UserMessage(211);
inline constexpr tv::Message kRunMode = tv::UserMessage(215);
inline constexpr tv::Message kReportMode = tv::UserMessage(217);
inline constexpr tv::Message kOpenSettings = tv::UserMessage(226);
inline constexpr tv::Message kUnlinkPeer = tv::UserMessage(227);
inline constexpr tv::Message kCaptionChanged = tv::UserMessage(228);
// Sent from outside the system to a channel component, which then looks at its channels again.
inline constexpr tv::Message kChannelsAdded = tv::UserMessage(242);
inline constexpr tv::Message kChannelsRemoved = tv::UserMessage(243);
inline constexpr tv::Message kBackColor = tv::UserMessage(252);
inline constexpr tv::Message kToggleWidth = tv::UserMessage(259);
inline constexpr tv::Message kDeviceAdded = tv::UserMessage(262);
inline constexpr tv::Message kDeviceRemoved = tv::UserMessage(263);
// Sent by the host to the initialisation component when a link reaches it and after a project is loaded.
inline constexpr tv::Message kInitializationLinked = tv::UserMessage(265);
inline constexpr tv::Message kConfigurationChanged = tv::UserMessage(268);
inline constexpr tv::Message kServiceMode = tv::UserMessage(269);
inline constexpr tv::Message kUserLevel = tv::UserMessage(300);
// Posted by a component to itself when a worker reported a failure; the base records it on the GUI thread.
inline constexpr tv::Message kFailurePosted = tv::UserMessage(0x7F00);
}  // namespace message

// Palette groups, one for each family, in palette order.
enum class Group : std::int32_t {
    Scalar = 1,
    Array,
    Indicator,
    Control,
    Text,
    Chart,
    Channel,
    Unit,
    Analysis,
    Structure,
    Detector,
    Seismic,
    Sensor,
    Device,
    Instrument,
    Network,
    Report,
    Script,
    Database,
    Service,
};

const char* GroupName(Group group);
// The tile colour of a group's icons, 0xRRGGBB.
std::uint32_t GroupColor(Group group);

}  // namespace jov
