// The keeper: a device number set and read by methods and kept in the exchange, and a gain that is a property too.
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
    }

    void SelectDevice(std::int32_t device) {
        device_ = device;
        SetModifiedFlag();
    }
    std::int32_t Device() const { return device_; }
    void BreakSaving() { brokenSaving_ = true; }

private:
    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Хранитель"));
        AddPropertyManagerPin();
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x10000);
        // Part of the stream is written before the failure, as a component that fails halfway leaves it.
        if (brokenSaving_ && !px.IsLoading()) throw std::runtime_error("the keeper cannot save");
        px.Exchange(QStringLiteral("Номер устройства"), device_, 1);
        px.Exchange(QStringLiteral("Усиление"), gain_, 1.0f);
        ClearExchangeBaseFlag();
    }

    std::int32_t device_ = 1;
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
