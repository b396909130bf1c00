// The channel list holds shared channels, so a reader keeps its channel while the list changes under it; a removed
// channel lives until its last reader lets go.
#include "suite/server/server.h"

#include "suite/server/simulated_device.h"

#include "platform/files/numbers.h"
#include "platform/files/settings.h"
#include "platform/window/clock.h"

#include <algorithm>
#include <array>
#include <utility>

namespace tv::server {

// Keeps the devices and their channels in two lists under listMutex_, and gives each session its
// own slots of virtual channels in them. Lookups take the lock shared and hand out shared
// pointers; changes take it exclusively, and methods ending in Locked rely on the caller's lock. A
// change gathers its count or channels under the lock and calls Notify only after letting go, so a
// listener can call back into the server. Channels are found by an id made of serial, type and
// number, devices by list position, which shifts when an earlier device comes or goes. Times are
// milliseconds since the server's start, from NowMs.
struct Server::Device {
    DeviceSpec spec;
    bool simulated = false;
    // A channel added while this is false is stopped as soon as it is made.
    bool running = true;
    std::int32_t portMask = 0;     // lines that are outputs
    std::int32_t portOutputs = 0;  // what was written to the output lines
    // ICP modes by channel number; a number without an entry reads as mode 0.
    std::map<std::int32_t, std::int32_t> icp;
    // The index is the low byte of the channel id, which is how RemoveChannel finds the entry to
    // free.
    std::array<bool, 256> numbers{};  // channel numbers in use
};

namespace {

// The lines of the simulated port are wired in pairs (0-1, 2-3, ...): an input line reads its partner's output.
std::int32_t PortInputsOf(std::int32_t lines, std::int32_t mask, std::int32_t outputs) {
    // A shift by 32 or more would be undefined, so large line counts take the constant. Bit 31 is
    // clear in either case, which keeps the result non-negative.
    const std::uint32_t all = lines >= 31 ? 0x7FFFFFFFu : (1u << lines) - 1;
    const auto driven = static_cast<std::uint32_t>(outputs & mask);
    const std::uint32_t partners = ((driven & 0x55555555u) << 1) | ((driven & 0xAAAAAAAAu) >> 1);
    const std::uint32_t inputs = (driven | (partners & ~static_cast<std::uint32_t>(mask))) & all;
    return static_cast<std::int32_t>(inputs);
}

}  // namespace

// The channels live in the server's list, not in the session, so they would stay listed if they
// were not removed here.
Session::~Session() {
    RemoveVirtualChannels();
}

std::int32_t Session::InitVirtualChannels(std::int32_t count) {
    if (count < 1 || count > 256) return kBadCount;
    // A refused count leaves the present channels alone; an accepted one removes them first.
    // RemoveVirtualChannels locks mutex_ itself, so the lock below is taken only after it returns.
    RemoveVirtualChannels();
    std::lock_guard lock(mutex_);
    // Id 0 marks a slot without a channel.
    ids_.assign(static_cast<std::size_t>(count), 0);
    return kReadOk;
}

std::int32_t Session::CreateVirtualChannel(std::int32_t index, const QString& name, const QString& unit, float rate,
                                           float maxLevel, float minLevel, float reference) {
    // Written as !(rate > 0) so that NaN is refused too.
    if (name.isEmpty() || !(rate > 0) || rate > 1e7f) return kBadCount;
    std::int32_t old = 0;
    {
        std::lock_guard lock(mutex_);
        if (index < 0 || static_cast<std::size_t>(index) >= ids_.size()) return kNoChannel;
        // Taking the id out under the lock means that only one caller gets to remove the old
        // channel. Until the new id is stored the slot counts as empty, and writes to it return
        // kNoChannel.
        old = std::exchange(ids_[static_cast<std::size_t>(index)], 0);
    }
    if (old != 0) server_.RemoveChannels({old});
    ChannelSpec spec;
    spec.name = name;
    spec.unit = unit;
    spec.rate = rate;
    spec.maxLevel = maxLevel;
    spec.minLevel = minLevel;
    spec.reference = reference;
    spec.type = ChannelType::Virtual;
    // mutex_ is not held here, since adding a channel runs the listeners, and one of them may use
    // this session.
    const std::int32_t id = server_.AddVirtualChannel(std::move(spec));
    std::lock_guard lock(mutex_);
    if (static_cast<std::size_t>(index) < ids_.size()) {
        ids_[static_cast<std::size_t>(index)] = id;
        return kReadOk;
    }
    // Initialised again meanwhile: the channel has no slot left.
    server_.RemoveChannels({id});
    return kNoChannel;
}

std::int32_t Session::WriteVirtualData(std::int32_t index, double time, std::span<const float> samples) {
    std::int32_t id = 0;
    if (VirtualChannelId(index, &id) != kReadOk) return kNoChannel;
    // The shared pointer keeps the channel alive through the write even if another thread removes
    // it from the list meanwhile.
    auto channel = server_.ChannelById(id);
    if (channel == nullptr) return kNoChannel;
    return channel->Write(time, samples);
}

// Sets *id only on success; an index out of range and an empty slot give the same kNoChannel.
std::int32_t Session::VirtualChannelId(std::int32_t index, std::int32_t* id) const {
    std::lock_guard lock(mutex_);
    if (index < 0 || static_cast<std::size_t>(index) >= ids_.size() || ids_[static_cast<std::size_t>(index)] == 0)
        return kNoChannel;
    *id = ids_[static_cast<std::size_t>(index)];
    return kReadOk;
}

// Empties the slots under the lock and removes the channels after it, so a second call finds
// nothing to do. The ids go to the server as one batch, which causes one notice instead of one per
// channel.
std::int32_t Session::RemoveVirtualChannels() {
    std::vector<std::int32_t> ids;
    {
        std::lock_guard lock(mutex_);
        for (std::int32_t id : ids_)
            if (id != 0) ids.push_back(id);
        ids_.clear();
    }
    if (!ids.empty()) server_.RemoveChannels(ids);
    return kReadOk;
}

// The first call runs the constructor; threads that call meanwhile wait until it has finished.
Server& Server::Instance() {
    // Never destroyed: sessions and readers on other threads may outlive static destruction.
    static Server* server = new Server;
    return *server;
}

Server::Server() {
    // The clock's origin comes first, because the channels added below are stamped with NowMs,
    // which counts from it.
    startMs_ = Clock::Now();
    startTime_ = static_cast<double>(Clock::WallNow().toMSecsSinceEpoch()) / 1000.0;
    // No lock is needed while the object is still being constructed. The two settings methods
    // after it go through the public Add methods, which do lock.
    AddSimulatedDeviceLocked();
    ApplyPipelineSettings();
    ApplyGroundSettings();
}

// Adds the ground only when the setting is on, and a quake only when a valid time is given as
// well. Each early return leaves what has been set up so far in place.
void Server::ApplyGroundSettings() {
    const Settings settings(QStringLiteral("Server/Simulated ground"));
    if (settings.Int(QStringLiteral("On")) == 0) return;
    if (AddSimulatedGround(simulated::GroundSpec()) < 0) return;
    // A quake is set off when the user's setting gives its time; without a valid distance it lies 100 km away.
    const auto time = ParseNumber(settings.Text(QStringLiteral("QuakeTime_s")));
    if (!time || !(*time >= 0)) return;
    const auto distance = ParseNumber(settings.Text(QStringLiteral("QuakeDistance_km")));
    simulated::Quake quake;
    quake.time = *time;
    // A distance outside 0 to 20000 km is ignored, not clamped, and the quake keeps its default.
    if (distance && *distance > 0 && *distance <= 20000) quake.distance = *distance;
    ground_->SetOffQuake(quake);
}

void Server::ApplyPipelineSettings() {
    const Settings settings(QStringLiteral("Server/Simulated pipeline"));
    if (settings.Int(QStringLiteral("On")) == 0) return;
    simulated::PipelineSpec spec = simulated::Pipeline::DefaultSpec();
    // A lower hydrophone rate, for a computer that cannot follow four hydrophones at the full one.
    const auto rate = ParseNumber(settings.Text(QStringLiteral("HydrophoneRate_Hz")));
    // The setting can lower the rate but not raise it: a value under 100 Hz or above the default
    // is ignored.
    if (rate && *rate >= 100 && *rate <= spec.hydrophoneRate) spec.hydrophoneRate = *rate;
    // The leak valve stands where the settings' leak would open.
    const auto position = ParseNumber(settings.Text(QStringLiteral("LeakPosition_m")));
    // A comparison with NaN is false, so a NaN position also leaves the default in place.
    if (position && *position >= 0 && *position <= spec.length) spec.valvePosition = *position;
    if (AddSimulatedPipeline(spec) < 0) return;
    // A leak opens when the user's setting gives its time; without a valid place it lies at a third of the line.
    const auto time = ParseNumber(settings.Text(QStringLiteral("LeakTime_s")));
    if (!time || !(*time >= 0)) return;
    simulated::Leak leak;
    leak.time = *time;
    // The valve's position already holds the checked setting or the default, so leak and valve lie
    // at the same place.
    leak.position = pipeline_->ValvePosition();
    pipeline_->OpenLeak(leak);
}

// Time that does not run backwards between calls, even across threads. lastNowMs_ holds the latest
// value given out: if it is 120 and this thread read 118, the result is 120.
std::int64_t Server::NowMs() {
    const std::int64_t now = Clock::Now() - startMs_.load();
    std::int64_t last = lastNowMs_.load();
    // A failed exchange reloads `last`, so the loop ends once this value is stored or another
    // thread has stored one at least as late.
    while (now > last && !lastNowMs_.compare_exchange_weak(last, now)) {
    }
    return std::max(now, last);
}

double Server::Time() {
    return static_cast<double>(NowMs()) / 1000.0;
}
double Server::StartTime() {
    return startTime_.load();
}

std::int32_t Server::ChannelCount() {
    std::shared_lock lock(listMutex_);
    return static_cast<std::int32_t>(channels_.size());
}

// A position holds only until the list next changes; a caller that counts first and then asks must
// expect a null pointer.
std::shared_ptr<Channel> Server::ChannelAt(std::int32_t position) {
    std::shared_lock lock(listMutex_);
    if (position < 0 || static_cast<std::size_t>(position) >= channels_.size()) return nullptr;
    return channels_[static_cast<std::size_t>(position)].channel;
}

std::shared_ptr<Channel> Server::ChannelById(std::int32_t id) {
    std::shared_lock lock(listMutex_);
    for (const Entry& entry : channels_)
        if (entry.channel->Id() == id) return entry.channel;
    return nullptr;
}

// The inverse of looking up by position: a linear search that gives -1 for an id that is not
// listed.
std::int32_t Server::PositionOf(std::int32_t id) {
    std::shared_lock lock(listMutex_);
    for (std::size_t i = 0; i < channels_.size(); ++i)
        if (channels_[i].channel->Id() == id) return static_cast<std::int32_t>(i);
    return -1;
}

std::vector<std::int32_t> Server::ChannelIds() {
    std::shared_lock lock(listMutex_);
    std::vector<std::int32_t> ids;
    for (const Entry& entry : channels_)
        ids.push_back(entry.channel->Id());
    return ids;
}

std::int32_t Server::DeviceTypeOf(std::int32_t position) {
    std::shared_lock lock(listMutex_);
    if (position < 0 || static_cast<std::size_t>(position) >= channels_.size()) return -1;
    const Entry& entry = channels_[static_cast<std::size_t>(position)];
    // An entry without a device is a virtual channel.
    return entry.device != nullptr ? entry.device->spec.type : kVirtualDeviceType;
}

// Numbers a device among those of its own type, in list order. With devices of types 5, 7 and 5, a
// channel of the third one gets 1, since only the first is counted before it. Virtual channels
// give 0.
std::int32_t Server::DeviceNumberOf(std::int32_t position) {
    std::shared_lock lock(listMutex_);
    if (position < 0 || static_cast<std::size_t>(position) >= channels_.size()) return -1;
    const Entry& entry = channels_[static_cast<std::size_t>(position)];
    if (entry.device == nullptr) return 0;
    std::int32_t number = 0;
    for (const auto& device : devices_) {
        if (device == entry.device) return number;
        if (device->spec.type == entry.device->spec.type) ++number;
    }
    return -1;
}

// Serial and type together identify a device, as AddDeviceLocked refuses a second one with the
// same pair.
std::int32_t Server::DevicePosition(std::int32_t serial, std::int32_t type) {
    std::shared_lock lock(listMutex_);
    for (std::size_t i = 0; i < devices_.size(); ++i)
        if (devices_[i]->spec.serial == serial && devices_[i]->spec.type == type) return static_cast<std::int32_t>(i);
    return -1;
}

QString Server::DeviceName(std::int32_t device) {
    std::shared_lock lock(listMutex_);
    auto d = DeviceAtLocked(device);
    return d != nullptr ? d->spec.name : QString();
}

// Gives a null pointer for a position outside the list. The shared pointer lets a caller go on
// using the device after erasing it from the list, as RemoveDevice does.
std::shared_ptr<Server::Device> Server::DeviceAtLocked(std::int32_t device) const {
    if (device < 0 || static_cast<std::size_t>(device) >= devices_.size()) return nullptr;
    return devices_[static_cast<std::size_t>(device)];
}

std::int32_t Server::AddDeviceLocked(const DeviceSpec& spec) {
    // The upper bound of 31 lines keeps the shift 1u << portLines defined and the port masks
    // non-negative as signed values. The virtual type is refused because its ids come from
    // AddVirtualChannel's own counter.
    if (spec.type < 1 || spec.type > 255 || spec.type == kVirtualDeviceType || spec.serial < 1 || spec.serial > 65535 ||
        spec.portLines < 0 || spec.portLines > 31)
        return -1;
    // Channel ids are built from serial and type, so two devices sharing both would produce equal
    // ids.
    for (const auto& device : devices_)
        if (device->spec.serial == spec.serial && device->spec.type == spec.type) return -1;
    auto device = std::make_shared<Device>();
    device->spec = spec;
    devices_.push_back(device);
    return static_cast<std::int32_t>(devices_.size() - 1);
}

// Sends no notice: a new device has no channels yet, so the channel list is unchanged.
std::int32_t Server::AddDevice(const DeviceSpec& spec) {
    std::int32_t position;
    {
        std::unique_lock lock(listMutex_);
        position = AddDeviceLocked(spec);
    }
    return position;
}

bool Server::RemoveDevice(std::int32_t device) {
    std::int32_t count;
    {
        std::unique_lock lock(listMutex_);
        auto d = DeviceAtLocked(device);
        if (d == nullptr) return false;
        // Channels and device go under one lock, so no reader meets a channel whose device is no
        // longer listed.
        std::erase_if(channels_, [&](const Entry& entry) { return entry.device == d; });
        devices_.erase(devices_.begin() + device);
        count = static_cast<std::int32_t>(channels_.size());
    }
    Notify(Notice::ChannelsChanged, count);
    return true;
}

bool Server::StopDevice(std::int32_t device) {
    std::vector<std::shared_ptr<Channel>> channels;
    {
        std::unique_lock lock(listMutex_);
        auto d = DeviceAtLocked(device);
        // Test and change of the flag share one exclusive lock, so of two simultaneous calls one
        // stops the device and the other returns false.
        if (d == nullptr || !d->running) return false;
        d->running = false;
        for (const Entry& entry : channels_)
            if (entry.device == d) channels.push_back(entry.channel);
    }
    // One time for the whole device, so its channels stop at the same instant.
    const std::int64_t now = NowMs();
    for (const auto& channel : channels)
        channel->Stop(now);
    Notify(Notice::AcquisitionStopped, device);
    return true;
}

// The counterpart of StopDevice: false for an unknown device or one already running, and one
// common start time for its channels.
bool Server::StartDevice(std::int32_t device) {
    std::vector<std::shared_ptr<Channel>> channels;
    {
        std::unique_lock lock(listMutex_);
        auto d = DeviceAtLocked(device);
        if (d == nullptr || d->running) return false;
        d->running = true;
        for (const Entry& entry : channels_)
            if (entry.device == d) channels.push_back(entry.channel);
    }
    const std::int64_t now = NowMs();
    for (const auto& channel : channels)
        channel->Start(now);
    Notify(Notice::AcquisitionStarted, device);
    return true;
}

// Returns the new id, or 0 when the spec or the number is refused. A negative number asks for the
// first free one; a given number must be unused. The caller must have put the device into devices_
// already.
std::int32_t Server::AddChannelLocked(Device& device, ChannelSpec spec, std::shared_ptr<const Source> source,
                                      bool generator, std::int32_t number) {
    if (spec.name.isEmpty() || !(spec.rate > 0) || spec.rate > 1e7) return 0;
    if (source == nullptr) source = MakeSilence();
    if (number < 0) {
        // Generators take numbers from kFirstGeneratorNumber to 255 and the other channels those
        // below, so one kind cannot use up the other's range.
        number = generator ? kFirstGeneratorNumber : 0;
        const std::int32_t last = generator ? 255 : kFirstGeneratorNumber - 1;
        while (number <= last && device.numbers[static_cast<std::size_t>(number)])
            ++number;
        if (number > last) return 0;
    } else if (number > 255 || device.numbers[static_cast<std::size_t>(number)]) {
        return 0;
    }
    device.numbers[static_cast<std::size_t>(number)] = true;
    const std::int32_t id = MakeChannelId(device.spec.serial, device.spec.type, number);
    auto channel = std::make_shared<Channel>(id, std::move(spec), NowMs(), std::move(source));
    if (!device.running) channel->Stop(NowMs());
    // The entry needs the shared pointer, but only a reference came in, so the owner is looked up
    // by address. The result is dereferenced unchecked, which is why the device has to be in the
    // list by now.
    auto owner = std::find_if(devices_.begin(), devices_.end(), [&](const auto& d) { return d.get() == &device; });
    channels_.push_back({std::move(channel), *owner});
    return id;
}

std::int32_t Server::AddChannel(std::int32_t device, ChannelSpec spec, std::shared_ptr<const Source> source) {
    std::int32_t id, count;
    {
        std::unique_lock lock(listMutex_);
        auto d = DeviceAtLocked(device);
        if (d == nullptr) return 0;
        // Read before the spec is moved into the call below.
        const bool generator = spec.type == ChannelType::GeneratorOutput;
        // The virtual type is kept for channels without a device, so one added to a device becomes
        // an input.
        if (spec.type == ChannelType::Virtual) spec.type = ChannelType::Input;
        id = AddChannelLocked(*d, std::move(spec), std::move(source), generator);
        count = static_cast<std::int32_t>(channels_.size());
    }
    if (id != 0) Notify(Notice::ChannelsChanged, count);
    return id;
}

bool Server::RemoveChannel(std::int32_t id) {
    std::int32_t count;
    {
        std::unique_lock lock(listMutex_);
        auto it = std::find_if(channels_.begin(), channels_.end(),
                               [&](const Entry& entry) { return entry.channel->Id() == id; });
        if (it == channels_.end()) return false;
        // Frees the number, so a channel added later to this device can get the same id again.
        if (it->device != nullptr) it->device->numbers[static_cast<std::size_t>(id & 0xFF)] = false;
        channels_.erase(it);
        count = static_cast<std::int32_t>(channels_.size());
    }
    Notify(Notice::ChannelsChanged, count);
    return true;
}

std::int32_t Server::AddTestChannel(ChannelSpec spec, std::shared_ptr<const Source> source) {
    // The test device is made on first use and found again by type and serial. DevicePosition and
    // AddDevice lock separately, so listMutex_ must not be held here.
    std::int32_t device = DevicePosition(1, kTestDeviceType);
    if (device < 0) device = AddDevice({QStringLiteral("Test device"), kTestDeviceType, 1, 0});
    if (device < 0) device = DevicePosition(1, kTestDeviceType);  // added meanwhile by another thread
    return AddChannel(device, std::move(spec), std::move(source));
}

std::int32_t Server::AddVirtualChannel(ChannelSpec spec) {
    std::int32_t id, count;
    {
        std::unique_lock lock(listMutex_);
        // 256 numbers fill one serial before the next begins: n = 300 gives serial 1 + 300 / 256 =
        // 2 and number 300 % 256 = 44.
        const std::int64_t n = nextVirtual_++;
        // Virtual ids are not used again while the serial numbers last (16 million channels).
        id = MakeChannelId(static_cast<std::int32_t>(1 + (n / 256) % 32767), kVirtualDeviceType,
                           static_cast<std::int32_t>(n % 256));
        // No source and no device: the samples come in through Channel::Write, and the null device
        // is what marks the entry as virtual.
        channels_.push_back({std::make_shared<Channel>(id, std::move(spec), NowMs(), nullptr), nullptr});
        count = static_cast<std::int32_t>(channels_.size());
    }
    Notify(Notice::ChannelsChanged, count);
    return id;
}

// Ids that are not listed are skipped, and there is no notice if nothing was removed. Device
// numbers are not freed here; sessions pass virtual ids, which occupy none.
void Server::RemoveChannels(const std::vector<std::int32_t>& ids) {
    std::int32_t count;
    std::size_t removed;
    {
        std::unique_lock lock(listMutex_);
        removed = std::erase_if(channels_, [&](const Entry& entry) {
            return std::find(ids.begin(), ids.end(), entry.channel->Id()) != ids.end();
        });
        count = static_cast<std::int32_t>(channels_.size());
    }
    if (removed > 0) Notify(Notice::ChannelsChanged, count);
}

void Server::AddSimulatedDeviceLocked() {
    DeviceSpec spec{simulated::DeviceName(), simulated::kDeviceType, simulated::kSerial, simulated::kPortLines};
    // First in the device list, so that device 0 (the default of the port and device components) is the simulated one.
    auto device = std::make_shared<Device>();
    device->spec = spec;
    device->simulated = true;
    // Inserted directly because AddDeviceLocked would append. It must happen before the channels
    // are added, since AddChannelLocked searches devices_ for the owner; the other devices move up
    // one position.
    devices_.insert(devices_.begin(), device);
    for (auto& channel : simulated::Channels())
        AddChannelLocked(*device, channel.spec, channel.source, channel.spec.type == ChannelType::GeneratorOutput);
}

void Server::SetSimulatedDevice(bool on) {
    std::int32_t count;
    {
        std::unique_lock lock(listMutex_);
        auto it = std::find_if(devices_.begin(), devices_.end(), [](const auto& d) { return d->simulated; });
        // Already in the wanted state: nothing changes and no notice goes out.
        if (on == (it != devices_.end())) return;
        if (on) {
            AddSimulatedDeviceLocked();
        } else {
            auto device = *it;
            std::erase_if(channels_, [&](const Entry& entry) { return entry.device == device; });
            // The iterator is still valid, as only channels_ has been changed since it was found.
            devices_.erase(it);
        }
        count = static_cast<std::int32_t>(channels_.size());
    }
    Notify(Notice::ChannelsChanged, count);
}

// Returns the device's position, or -1 for an unusable spec, a pipeline that already exists or a
// device that is refused. The comparisons are negated so that NaN fails them.
std::int32_t Server::AddSimulatedPipeline(simulated::PipelineSpec spec) {
    if (spec.sites.empty() || spec.sites.size() > simulated::kMaxPipelineSites || !(spec.length > 0) ||
        !(spec.soundSpeed > 0) || !(spec.pressureRate > 0) || !(spec.hydrophoneRate > 0))
        return -1;
    std::int32_t position, count;
    {
        std::unique_lock lock(listMutex_);
        if (pipeline_ != nullptr) return -1;
        position = AddDeviceLocked({simulated::Pipeline::DeviceName(), simulated::kPipelineDeviceType,
                                    simulated::kPipelineSerial, simulated::kPipelinePortLines});
        if (position < 0) return -1;
        // Must be set before the sites are added, because AddPipelineSiteLocked reads the spec
        // from it and passes it to the sources.
        pipeline_ = std::make_shared<simulated::Pipeline>(std::move(spec));
        for (std::size_t site = 0; site < pipeline_->Spec().sites.size(); ++site)
            AddPipelineSiteLocked(*devices_[static_cast<std::size_t>(position)], site);
        count = static_cast<std::int32_t>(channels_.size());
    }
    Notify(Notice::ChannelsChanged, count);
    return position;
}

void Server::AddPipelineSiteLocked(Device& device, std::size_t site) {
    const simulated::PipelineSpec& spec = pipeline_->Spec();
    // Each site owns a fixed pair of numbers, pressure first: site 3 has 6 and 7. A site that is
    // disconnected and connected again therefore gets its old ids back.
    const auto number = static_cast<std::int32_t>(2 * site);
    ChannelSpec pressure;
    pressure.name = simulated::Pipeline::PressureChannelName(spec.sites[site]);
    pressure.unit = QStringLiteral("MPa");
    pressure.rate = spec.pressureRate;
    pressure.maxLevel = spec.maxPressure;
    pressure.minLevel = 0;
    AddChannelLocked(device, pressure, simulated::MakePressureSource(pipeline_, site), false, number);
    ChannelSpec hydrophone;
    hydrophone.name = simulated::Pipeline::HydrophoneChannelName(spec.sites[site]);
    hydrophone.unit = QStringLiteral("Pa");
    hydrophone.rate = spec.hydrophoneRate;
    hydrophone.maxLevel = spec.maxHydrophone;
    // Hydrophone levels swing both ways around zero, while the pressure range starts at zero.
    hydrophone.minLevel = -spec.maxHydrophone;
    AddChannelLocked(device, hydrophone, simulated::MakeHydrophoneSource(pipeline_, site), false, number + 1);
}

bool Server::RemoveSimulatedPipeline() {
    std::int32_t count;
    {
        std::unique_lock lock(listMutex_);
        if (pipeline_ == nullptr) return false;
        pipeline_.reset();
        auto device = std::find_if(devices_.begin(), devices_.end(), [](const auto& d) {
            return d->spec.type == simulated::kPipelineDeviceType && d->spec.serial == simulated::kPipelineSerial;
        });
        // RemoveDevice may have taken the device out already; the pipeline is dropped all the
        // same, so a new one can be added.
        if (device != devices_.end()) {
            std::erase_if(channels_, [&](const Entry& entry) { return entry.device == *device; });
            devices_.erase(device);
        }
        count = static_cast<std::int32_t>(channels_.size());
    }
    Notify(Notice::ChannelsChanged, count);
    return true;
}

std::int32_t Server::AddSimulatedGround(simulated::GroundSpec spec) {
    if (!(spec.rate > 0)) return -1;
    std::int32_t position, count;
    {
        std::unique_lock lock(listMutex_);
        if (ground_ != nullptr) return -1;
        // With no port lines, reading or setting this device's port gives kNoChannel.
        position = AddDeviceLocked(
            {simulated::Ground::DeviceName(), simulated::kGroundDeviceType, simulated::kGroundSerial, 0});
        if (position < 0) return -1;
        ground_ = std::make_shared<simulated::Ground>(std::move(spec));
        for (int axis = 0; axis < 3; ++axis) {
            ChannelSpec channel;
            channel.name = ground_->ChannelName(axis);
            channel.unit = QStringLiteral("м/с^2");
            channel.rate = ground_->Spec().rate;
            channel.maxLevel = ground_->Spec().maxLevel;
            channel.minLevel = -ground_->Spec().maxLevel;
            // The axis is the channel number, so axes 0 to 2 have the same ids whenever the ground
            // is added.
            AddChannelLocked(*devices_[static_cast<std::size_t>(position)], channel,
                             simulated::MakeGroundSource(ground_, axis), false, axis);
        }
        count = static_cast<std::int32_t>(channels_.size());
    }
    Notify(Notice::ChannelsChanged, count);
    return position;
}

// Null when there is no ground. The caller's copy keeps the object alive even if Reset drops the
// server's own.
std::shared_ptr<simulated::Ground> Server::SimulatedGround() {
    std::shared_lock lock(listMutex_);
    return ground_;
}

std::shared_ptr<simulated::Pipeline> Server::SimulatedPipeline() {
    std::shared_lock lock(listMutex_);
    return pipeline_;
}

bool Server::SetPipelineSiteConnected(std::size_t site, bool connected) {
    std::int32_t count;
    {
        std::unique_lock lock(listMutex_);
        // Reading the site count needs the pipeline, so the null test comes first.
        if (pipeline_ == nullptr || site >= pipeline_->Spec().sites.size()) return false;
        auto device = std::find_if(devices_.begin(), devices_.end(), [](const auto& d) {
            return d->spec.type == simulated::kPipelineDeviceType && d->spec.serial == simulated::kPipelineSerial;
        });
        if (device == devices_.end()) return false;
        const auto number = static_cast<std::size_t>(2 * site);
        // The pressure channel's number stands for the whole site, since both channels are added
        // and removed together. A site already in the wanted state succeeds without a notice.
        if ((*device)->numbers[number] == connected) return true;
        if (connected) {
            AddPipelineSiteLocked(**device, site);
        } else {
            const std::int32_t pressureId =
                MakeChannelId(simulated::kPipelineSerial, simulated::kPipelineDeviceType, static_cast<int>(number));
            std::erase_if(channels_, [&](const Entry& entry) {
                // The hydrophone's number is one above the pressure's, and the number is the low
                // byte of the id, so its id is one higher as well.
                return entry.channel->Id() == pressureId || entry.channel->Id() == pressureId + 1;
            });
            (*device)->numbers[number] = (*device)->numbers[number + 1] = false;
        }
        count = static_cast<std::int32_t>(channels_.size());
    }
    Notify(Notice::ChannelsChanged, count);
    return true;
}

bool Server::SimulatedDeviceOn() {
    std::shared_lock lock(listMutex_);
    return std::any_of(devices_.begin(), devices_.end(), [](const auto& d) { return d->simulated; });
}

void Server::Reset() {
    double oldTime;
    std::int32_t count;
    {
        std::unique_lock lock(listMutex_);
        // Taken before the clock restarts, since listeners are told the time at which the old
        // count ended.
        oldTime = static_cast<double>(NowMs()) / 1000.0;
        channels_.clear();
        devices_.clear();
        startMs_ = Clock::Now();
        // Without this, NowMs would go on returning the old, larger value until the new clock had
        // caught up with it.
        lastNowMs_ = 0;
        startTime_ = static_cast<double>(Clock::WallNow().toMSecsSinceEpoch()) / 1000.0;
        configNumber_ = 1;
        connectResult_ = 0;
        pipeline_.reset();
        ground_.reset();
        // Comes after the clock's restart, so the new channels are stamped with the new time. Of
        // the simulated devices only this one is set up again; pipeline and ground stay away until
        // they are added.
        AddSimulatedDeviceLocked();
        count = static_cast<std::int32_t>(channels_.size());
    }
    // Listeners hear of the new time before the new channel list.
    Notify(Notice::TimeRestarted, oldTime);
    Notify(Notice::ChannelsChanged, count);
}

std::int32_t Server::GeneratorCount() {
    std::shared_lock lock(listMutex_);
    return static_cast<std::int32_t>(std::count_if(channels_.begin(), channels_.end(), [](const Entry& entry) {
        return entry.channel->Spec().type == ChannelType::GeneratorOutput;
    }));
}

// Generators are counted in channel list order across all devices, so the index can change when
// channels are removed.
bool Server::SetGeneratorSignal(std::int32_t generator, std::shared_ptr<const Source> source) {
    std::shared_ptr<Channel> channel;
    {
        std::shared_lock lock(listMutex_);
        std::int32_t n = 0;
        for (const Entry& entry : channels_) {
            if (entry.channel->Spec().type != ChannelType::GeneratorOutput) continue;
            // The count starts at 0 and goes up, so a negative index matches nothing.
            if (n++ == generator) {
                channel = entry.channel;
                break;
            }
        }
    }
    if (channel == nullptr || generator < 0) return false;
    // A null source switches the generator to silence.
    channel->SetSource(source != nullptr ? std::move(source) : MakeSilence(), NowMs());
    return true;
}

// A device without a port gives 0 here and an unknown one kNoChannel; the other port methods give
// kNoChannel for both.
std::int32_t Server::PortLineCount(std::int32_t device) {
    std::shared_lock lock(listMutex_);
    auto d = DeviceAtLocked(device);
    return d != nullptr ? d->spec.portLines : kNoChannel;
}

std::int32_t Server::PortOutputMask(std::int32_t device) {
    std::shared_lock lock(listMutex_);
    auto d = DeviceAtLocked(device);
    return d != nullptr && d->spec.portLines > 0 ? d->portMask : kNoChannel;
}

std::int32_t Server::PortInputs(std::int32_t device) {
    std::shared_lock lock(listMutex_);
    auto d = DeviceAtLocked(device);
    if (d == nullptr || d->spec.portLines <= 0) return kNoChannel;
    // Input levels are not stored but worked out on each read, so a change of mask or outputs
    // shows at once.
    return PortInputsOf(d->spec.portLines, d->portMask, d->portOutputs);
}

std::int32_t Server::PortOutputs(std::int32_t device) {
    std::shared_lock lock(listMutex_);
    auto d = DeviceAtLocked(device);
    return d != nullptr && d->spec.portLines > 0 ? d->portOutputs : kNoChannel;
}

std::int32_t Server::SetPortOutputMask(std::int32_t device, std::int32_t mask) {
    std::unique_lock lock(listMutex_);
    auto d = DeviceAtLocked(device);
    if (d == nullptr || d->spec.portLines <= 0) return kNoChannel;
    // Bits above the device's lines are dropped: with 8 lines, 0x1FF becomes 0xFF.
    d->portMask = mask & static_cast<std::int32_t>((1u << d->spec.portLines) - 1);
    return kReadOk;
}

std::int32_t Server::SetPortOutputs(std::int32_t device, std::int32_t bits) {
    std::unique_lock lock(listMutex_);
    auto d = DeviceAtLocked(device);
    if (d == nullptr || d->spec.portLines <= 0) return kNoChannel;
    // Bits for lines that are inputs are stored too; they begin to drive once the mask makes those
    // lines outputs.
    d->portOutputs = bits & static_cast<std::int32_t>((1u << d->spec.portLines) - 1);
    // The simulated pipeline's line 0 is its leak valve, opened from the write on.
    if (pipeline_ != nullptr && d->spec.type == simulated::kPipelineDeviceType &&
        d->spec.serial == simulated::kPipelineSerial)
        pipeline_->SetValve((d->portOutputs & 1) != 0, static_cast<double>(NowMs()) / 1000.0);
    return kReadOk;
}

std::int32_t Server::SetIcpMode(std::int32_t device, std::int32_t channel, std::int32_t mode) {
    // Modes other than 0 and 2 are refused before the device is looked at, so a bad mode gives
    // kBadCount even for an unknown device.
    if (mode != 0 && mode != 2) return kBadCount;
    std::unique_lock lock(listMutex_);
    auto d = DeviceAtLocked(device);
    // Only a number in use below the generator range can be given a mode. The range tests come
    // first because they guard the array index.
    if (d == nullptr || channel < 0 || channel >= kFirstGeneratorNumber ||
        !d->numbers[static_cast<std::size_t>(channel)])
        return kNoChannel;
    d->icp[channel] = mode;
    return kReadOk;
}

std::int32_t Server::IcpMode(std::int32_t device, std::int32_t channel) {
    std::shared_lock lock(listMutex_);
    auto d = DeviceAtLocked(device);
    if (d == nullptr) return kNoChannel;
    auto it = d->icp.find(channel);
    return it != d->icp.end() ? it->second : 0;
}

// The token is the only handle for unsubscribing; the counter just goes up, so an old token does
// not come to mean a newer listener.
std::uint64_t Server::Subscribe(Listener listener) {
    std::lock_guard lock(listenerMutex_);
    const std::uint64_t token = nextListener_++;
    listeners_.emplace(token, std::move(listener));
    return token;
}

void Server::Unsubscribe(std::uint64_t token) {
    std::lock_guard lock(listenerMutex_);
    listeners_.erase(token);
}

void Server::Notify(Notice notice, double argument) {
    // Listeners are called from a copy, without listenerMutex_, so one may subscribe or
    // unsubscribe during its call. A listener removed while a round is under way can still be
    // called once more, so what it uses must outlive that.
    std::vector<Listener> listeners;
    {
        std::lock_guard lock(listenerMutex_);
        for (const auto& [token, listener] : listeners_)
            listeners.push_back(listener);
    }
    for (const Listener& listener : listeners)
        listener(notice, argument);
}

}  // namespace tv::server
