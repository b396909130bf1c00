// The measurement server's client: one typed method per dispatch id, with the preset answers without a control.
#include "suite/clients/ostrel.h"

namespace tv {
namespace {

// Turns typed calls into late-bound calls on the measurement server, each pairing a dispatch id
// with the answer to give when there is no control window. Plain inputs go by value, sample arrays
// as views, and values the server may change as references to local variants that are copied back
// afterwards. AnswerRequest sits on top of these methods: it takes an event fired by a component,
// fetches what was asked from the server and writes it into the event's own by-reference
// arguments. Nothing is cached here, so each method asks the server anew.
enum DispIds : DispId {
    kConnect = 2,
    kDisconnect = 3,
    kGetChannelFrequency = 4,
    kGetSampleLimit = 5,
    kGetChannelCount = 7,
    kGetChannelName = 9,
    kGetChannelUnit = 10,
    kGetChannelMaxLevel = 11,
    kGetChannelMinLevel = 12,
    kGetChannelReference = 13,
    kGetChannelLevel = 14,
    kGetChannelDeviceType = 24,
    kGetChannelDeviceNumber = 25,
    kKeepChannelInUse = 27,
    kGetChannelTime = 32,
    kGetData = 33,
    kWriteVirtualData = 36,
    kRemoveVirtualChannels = 37,
    kInitVirtualChannels = 39,
    kGetChannelOffset = 40,
    kGetChannelInfoFile = 41,
    kCreateVirtualChannel = 42,
    kSetPortOutputMask = 44,
    kGetPortOutputMask = 45,
    kGetPortInputs = 46,
    kGetPortOutputs = 47,
    kSetPortOutputs = 48,
    kGetMaxQuanDac = 51,
    kGetConfigNumber = 55,
    kGetChannelId = 63,
    kGetVirtualChannelId = 64,
    kGetChannelSensitivity = 70,
    kGetServerStartTime = 78,
    kGetServerTime = 82,
    kGetChannelNameById = 83,
    kGetPortLineCount = 91,
    kGetChannelType = 95,
    kGetBufferLength = 96,
    kSetIcpMode = 99,
    kGetEventWindow = 107,
    kReadEventWindow = 109,
};

// The integer preset, -101, lies outside the connection errors -1 .. -8, so a caller of Connect
// can tell a missing control from a server that refused.
constexpr std::int32_t kNo = ControlClient::kNoAnswer;

}  // namespace

const QUuid CDOstrel::kClassId{"{F563E0CD-C570-411B-BE7E-8C45A1702895}"};

std::int32_t CDOstrel::Connect() {
    return Call<std::int32_t>(kConnect, kNo);
}
std::int32_t CDOstrel::Disconnect() {
    return Call<std::int32_t>(kDisconnect, kNo);
}
// Without a window this is -101 and not 0: a loop from 0 up to it makes no pass, but the number
// must be checked before it serves as a size.
std::int32_t CDOstrel::GetChannelCount() {
    return Call<std::int32_t>(kGetChannelCount, kNo);
}
float CDOstrel::GetChannelFrequency(std::int32_t c) {
    return Call<float>(kGetChannelFrequency, kNoAnswerFloat, {c});
}
std::int32_t CDOstrel::GetSampleLimit() {
    return Call<std::int32_t>(kGetSampleLimit, kNo);
}
QString CDOstrel::GetChannelName(std::int32_t c) {
    return Call<QString>(kGetChannelName, {}, {c});
}
QString CDOstrel::GetChannelUnit(std::int32_t c) {
    return Call<QString>(kGetChannelUnit, {}, {c});
}
float CDOstrel::GetChannelMaxLevel(std::int32_t c) {
    return Call<float>(kGetChannelMaxLevel, kNoAnswerFloat, {c});
}
float CDOstrel::GetChannelMinLevel(std::int32_t c) {
    return Call<float>(kGetChannelMinLevel, kNoAnswerFloat, {c});
}
float CDOstrel::GetChannelReference(std::int32_t c) {
    return Call<float>(kGetChannelReference, kNoAnswerFloat, {c});
}
float CDOstrel::GetChannelLevel(std::int32_t c) {
    return Call<float>(kGetChannelLevel, kNoAnswerFloat, {c});
}
float CDOstrel::GetChannelOffset(std::int32_t c) {
    return Call<float>(kGetChannelOffset, kNoAnswerFloat, {c});
}
float CDOstrel::GetChannelSensitivity(std::int32_t c) {
    return Call<float>(kGetChannelSensitivity, kNoAnswerFloat, {c});
}
QString CDOstrel::GetChannelInfoFile(std::int32_t c) {
    return Call<QString>(kGetChannelInfoFile, {}, {c});
}
std::int32_t CDOstrel::GetChannelDeviceType(std::int32_t c) {
    return Call<std::int32_t>(kGetChannelDeviceType, kNo, {c});
}
std::int32_t CDOstrel::GetChannelDeviceNumber(std::int32_t c) {
    return Call<std::int32_t>(kGetChannelDeviceNumber, kNo, {c});
}
std::int32_t CDOstrel::GetChannelType(std::int32_t c) {
    return Call<std::int32_t>(kGetChannelType, kNo, {c});
}
std::int32_t CDOstrel::KeepChannelInUse(std::int32_t c) {
    return Call<std::int32_t>(kKeepChannelInUse, kNo, {c});
}
// AnswerRequest compares this with the time a component asks for. The preset -101.0 lies before
// every time from zero on, so such requests also stop there when no window exists.
double CDOstrel::GetChannelTime(std::int32_t c) {
    return Call<double>(kGetChannelTime, kNoAnswerDouble, {c});
}

// The samples arrive through the view; the return value only tells whether they did. The time
// belongs to the last sample: at 1000 Hz with decimation 0, 100 samples ending at 5.0 s begin at
// 4.901 s, and with decimation 1 they begin at 4.01 s.
std::int32_t CDOstrel::GetData(std::int32_t channel, std::int32_t decimation, double time, std::int32_t count,
                               const ArrayView& buffer) {
    return Call<std::int32_t>(kGetData, kNo, {channel, decimation, time, count, buffer});
}

std::int32_t CDOstrel::GetOneValue(std::int32_t channel, double time, float& value) {
    // Checked first so that no array is made for a call that cannot take place.
    if (!HasWindow()) return kNo;
    ArrayView one = ArrayView::NewFloats(1);
    const std::int32_t result = GetData(channel, 0, time, 1, one);
    // Only 0 means delivered. On any other result the element holds no sample, and copying it
    // would overwrite the caller's value.
    if (result == 0) value = one.FloatAt(0);
    return result;
}

std::int32_t CDOstrel::GetBufferLength(std::int32_t k) {
    return Call<std::int32_t>(kGetBufferLength, kNo, {k});
}

std::int32_t CDOstrel::GetChannelId(std::int32_t index, std::int32_t& id) {
    // The variant starts with the caller's id, so a server that leaves the argument alone hands
    // the same number back.
    Variant out(id);
    const std::int32_t result = Call<std::int32_t>(kGetChannelId, kNo, {index, Variant::Ref(out)});
    // An output that does not convert to an integer leaves id unchanged.
    if (auto v = out.ToInt32(); v && HasWindow()) id = *v;
    return result;
}

QString CDOstrel::GetChannelNameById(std::int32_t id) {
    return Call<QString>(kGetChannelNameById, {}, {id});
}
QString CDOstrel::GetChannelNameAt(std::int32_t index) {
    return Call<QString>(kGetChannelNameById, {}, {index});
}

std::int32_t CDOstrel::InitVirtualChannels(std::int32_t count) {
    return Call<std::int32_t>(kInitVirtualChannels, kNo, {count});
}

std::int32_t CDOstrel::CreateVirtualChannel(std::int32_t index, QString& name, QString& unit, float frequency,
                                            float maxLevel, float minLevel, float reference) {
    // The server gets references to these locals, not to the caller's strings, so it may replace a
    // text and the change is fetched after the call.
    Variant n(name), u(unit);
    const std::int32_t result =
        Call<std::int32_t>(kCreateVirtualChannel, kNo,
                           {index, Variant::Ref(n), Variant::Ref(u), frequency, maxLevel, minLevel, reference});
    // The copy back does not look at the result: the caller's name and unit follow whatever the
    // variants hold after the call, so compare them with the requested texts if a change matters.
    if (HasWindow()) {
        if (auto text = n.ToText()) name = *text;
        if (auto text = u.ToText()) unit = *text;
    }
    return result;
}

std::int32_t CDOstrel::WriteVirtualData(std::int32_t index, double time, std::int32_t count, const ArrayView& buffer) {
    return Call<std::int32_t>(kWriteVirtualData, kNo, {index, time, count, buffer});
}

std::int32_t CDOstrel::GetVirtualChannelId(std::int32_t index, std::int32_t& id) {
    Variant out(id);
    const std::int32_t result = Call<std::int32_t>(kGetVirtualChannelId, kNo, {index, Variant::Ref(out)});
    if (auto v = out.ToInt32(); v && HasWindow()) id = *v;
    return result;
}

std::int32_t CDOstrel::RemoveVirtualChannels() {
    return Call<std::int32_t>(kRemoveVirtualChannels, kNo);
}

std::int32_t CDOstrel::GetPortLineCount(std::int32_t d) {
    return Call<std::int32_t>(kGetPortLineCount, kNo, {d});
}
std::int32_t CDOstrel::GetPortOutputMask(std::int32_t d) {
    return Call<std::int32_t>(kGetPortOutputMask, kNo, {d});
}
std::int32_t CDOstrel::GetPortInputs(std::int32_t d) {
    return Call<std::int32_t>(kGetPortInputs, kNo, {d});
}
std::int32_t CDOstrel::GetPortOutputs(std::int32_t d) {
    return Call<std::int32_t>(kGetPortOutputs, kNo, {d});
}
std::int32_t CDOstrel::SetPortOutputMask(std::int32_t d, std::int32_t bits) {
    return Call<std::int32_t>(kSetPortOutputMask, kNo, {d, bits});
}
std::int32_t CDOstrel::SetPortOutputs(std::int32_t d, std::int32_t bits) {
    return Call<std::int32_t>(kSetPortOutputs, kNo, {d, bits});
}
std::int32_t CDOstrel::SetIcpMode(std::int32_t d, std::int32_t c, std::int32_t mode) {
    return Call<std::int32_t>(kSetIcpMode, kNo, {d, c, mode});
}

std::int32_t CDOstrel::GetMaxQuanDac() {
    return Call<std::int32_t>(kGetMaxQuanDac, kNo);
}
std::int32_t CDOstrel::GetConfigNumber() {
    return Call<std::int32_t>(kGetConfigNumber, kNo);
}
double CDOstrel::GetServerStartTime() {
    return Call<double>(kGetServerStartTime, kNoAnswerDouble);
}
double CDOstrel::GetServerTime() {
    return Call<double>(kGetServerTime, kNoAnswerDouble);
}

std::int32_t CDOstrel::GetEventWindow(std::int32_t channel, double& time, std::int32_t& count, std::int32_t& key) {
    // All three are sent with the caller's current values and may come back changed, so they
    // should be initialised before the call.
    Variant t(time), n(count), k(key);
    const std::int32_t result =
        Call<std::int32_t>(kGetEventWindow, kNo, {channel, Variant::Ref(t), Variant::Ref(n), Variant::Ref(k)});
    // Each output is converted on its own; one that fails to convert keeps its old value while the
    // others are still updated.
    if (HasWindow()) {
        if (auto v = t.ToDouble()) time = *v;
        if (auto v = n.ToInt32()) count = *v;
        if (auto v = k.ToInt32()) key = *v;
    }
    return result;
}

// The key goes in by value here, while GetEventWindow passes it by reference. Time and count
// travel both ways, so after the call count may differ from the number passed in.
std::int32_t CDOstrel::ReadEventWindow(std::int32_t channel, std::int32_t key, double& time, std::int32_t& count,
                                       const ArrayView& buffer) {
    Variant t(time), n(count);
    const std::int32_t result =
        Call<std::int32_t>(kReadEventWindow, kNo, {channel, key, Variant::Ref(t), Variant::Ref(n), buffer});
    if (HasWindow()) {
        if (auto v = t.ToDouble()) time = *v;
        if (auto v = n.ToInt32()) count = *v;
    }
    return result;
}

// The return value says only that the event is one of the four requests, not that an answer was
// written: short argument lists, arguments not passed by reference and a missing window still give
// true.
bool CDOstrel::AnswerRequest(DispId event, std::span<Variant> args) {
    // A missing or unconvertible argument becomes -1: with two arguments, intArg(3) gives -1
    // instead of reading past the end of the span.
    auto intArg = [&](std::size_t i) { return i < args.size() ? args[i].ToInt32().value_or(-1) : -1; };
    switch (event) {
        case kRequestMaxQuanDac:
            // Without the server's window the component's own value stays.
            if (HasWindow() && !args.empty() && args[0].IsByRef()) args[0].Deref() = Variant(GetMaxQuanDac());
            return true;
        case kRequestCurrentTime:
            // There is no window check here, so without a server the component receives -101 as
            // the time.
            if (args.size() >= 2 && args[1].IsByRef())
                args[1].Deref() = Variant(static_cast<float>(GetChannelTime(intArg(0))));
            return true;
        case kRequestGetData: {
            // The arguments are channel, decimation, time, count and buffer, in that order; with
            // fewer, nothing can be delivered.
            if (args.size() < 5) return true;
            const std::int32_t channel = intArg(0);
            // A time that does not convert counts as 0.
            const double time = args[2].ToDouble().value_or(0);
            // Only data that exist are asked for, so a request ahead of the channel leaves the buffer untouched.
            if (GetChannelTime(channel) < time) return true;
            // The view is looked up in the variant behind the reference. GetData's result is
            // dropped, so the component can learn of a delivery only from its buffer.
            const Variant& buffer = args[4].Deref();
            if (const ArrayView* view = buffer.Get<ArrayView>()) GetData(channel, intArg(1), time, intArg(3), *view);
            return true;
        }
        case kRequestKeepChannelInUse:
            if (HasWindow()) KeepChannelInUse(intArg(0));
            return true;
        default:
            // Tells the caller that the event is not a server request and is still to be handled.
            return false;
    }
}

}  // namespace tv
