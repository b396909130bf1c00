// The keeper: a device number set and read by methods and kept in the exchange, and a gain that is a property too.
// It remembers the device it had when its window was made, and cannot read a stream that names a negative device.
#include "tests/support/keeper.h"

#include "base/component.h"
#include "platform/automation/registry.h"

#include <stdexcept>

QString tv::ThisLibraryName() {
    return QStringLiteral("TestKeeper");
}

namespace rig {
namespace {

class Keeper final : public CJovBasicOle {
public:
    static void Describe(tv::Members<Keeper>& m) {
        m.Property(1, "Gain", "Усиление", &Keeper::gain_);
        m.Method(2, "SelectDevice", "Выбрать устройство", &Keeper::SelectDevice);
        m.Method(3, "Device", "Выбранное устройство", &Keeper::Device);
        m.Method(4, "BreakSaving", "Сохранение обмена отказывает", &Keeper::BreakSaving);
        m.Method(5, "DeviceAtWindow", "Устройство при создании окна", &Keeper::DeviceAtWindow);
    }

    void SelectDevice(std::int32_t device) {
        device_ = device;
        SetModifiedFlag();
    }
    std::int32_t Device() const { return device_; }
    std::int32_t DeviceAtWindow() const { return deviceAtWindow_; }
    void BreakSaving() { brokenSaving_ = true; }

private:
    void OnCreate() override {
        deviceAtWindow_ = device_;
        SetNumberedCaption(QStringLiteral("Хранитель"));
        AddPropertyManagerPin();
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x10000);
        // Part of the stream is written before the failure, as a component that fails halfway leaves it.
        if (brokenSaving_ && !px.IsLoading()) throw std::runtime_error("the keeper cannot save");
        px.Exchange(QStringLiteral("Номер устройства"), device_, 1);
        if (px.IsLoading() && device_ < 0) throw std::runtime_error("the keeper cannot read a negative device");
        px.Exchange(QStringLiteral("Усиление"), gain_, 1.0f);
        ClearExchangeBaseFlag();
    }

    std::int32_t device_ = 1;
    std::int32_t deviceAtWindow_ = 0;
    float gain_ = 1;
    bool brokenSaving_ = false;
};

jov::ComponentFactory<Keeper>& Factory() {
    static jov::ComponentFactory<Keeper> factory(kKeeperProgId, "");
    return factory;
}

}  // namespace

KeeperRegistration::KeeperRegistration() {
    tv::classes::RegisterFactory(&Factory());
}

KeeperRegistration::~KeeperRegistration() {
    tv::classes::UnregisterFactory(&Factory());
}

}  // namespace rig
