// An output module driven by parameter commands: its values come from input pins (and some from properties), and
// while the project runs a 100 ms timer finds the module in the device table by serial number and accepted type
// codes and posts its whole parameter block, once when it appears and again after every change. A block that finds
// the queue full stays pending for the next tick, and another serial number is a fresh appearance.
#pragma once

#include "base/component.h"
#include "components/sensors/common/device_memory.h"
#include "components/sensors/common/serial_text.h"

#include <array>
#include <vector>

namespace jov::sensors {

class CModuleCommandCtrl : public CJovBasicOle {
public:
    struct Module {
        std::array<std::int32_t, 2> types;      // accepted device type codes (repeat one for a single code)
        std::array<std::int32_t, 2> addresses;  // the parameter address for each
        std::vector<std::uint32_t> defaults;    // the data words, in the order they are sent
        // Whether the block sent on appearance also settles the changes made before it; otherwise they go out once
        // more on the next tick.
        bool appearanceSettles = false;
    };

    explicit CModuleCommandCtrl(Module module) : module_(std::move(module)), words_(module_.defaults) {
        EnableConnectToServer();
    }

    QString GetSerialNumber() const { return SerialText(serial_); }
    void SetSerialNumber(QString text) {
        const std::uint64_t serial = ParseSerialText(text);
        if (serial != serial_) found_ = false;
        serial_ = serial;
        SetModifiedFlag();
    }

protected:
    static constexpr std::uint32_t kTimer = 1;

    std::uint32_t Word(std::size_t k) const { return words_[k]; }
    // Stores a data word; a different one makes the block due.
    bool SetWord(std::size_t k, std::uint32_t bits) {
        if (words_[k] == bits) return false;
        words_[k] = bits;
        changed_ = true;
        return true;
    }
    void MarkChanged() { changed_ = true; }
    // Stores a data word without making the block due: the next block carries it.
    void ResetWord(std::size_t k, std::uint32_t bits) { words_[k] = bits; }
    bool Changed() const { return changed_; }
    void ClearChanged() { changed_ = false; }
    // What a member does once a block that a change caused is in the queue.
    virtual void AfterChangePosted() {}

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x10000);
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    void SetRunMode(bool run) override {
        CJovBasicOle::SetRunMode(run);
        KillTimer(kTimer);
        view_.Close();
        if (!RunFlag()) return;
        view_.Ensure();
        found_ = false;
        address_ = -1;
        SetTimer(kTimer, 100);
    }

    void OnClose() override {
        KillTimer(kTimer);
        view_.Close();
        CJovBasicOle::OnClose();
    }

    void OnTimer(std::uint32_t id) override {
        if (id == kTimer) Tick();
        CJovBasicOle::OnTimer(id);
    }

private:
    void Tick() {
        if (!view_.Ensure()) return;
        std::int32_t entry = -1, type = 0;
        for (std::size_t e = 0; serial_ != 0 && e < kDeviceCount && entry < 0; ++e) {
            const DeviceEntry device = ReadDeviceEntry(view_, e);
            if (device.serial == serial_ && (device.type == module_.types[0] || device.type == module_.types[1])) {
                entry = static_cast<std::int32_t>(e);
                type = device.type;
            }
        }
        if (entry < 0) {
            found_ = false;
            return;
        }
        if (!found_) {
            address_ = type == module_.types[0]   ? module_.addresses[0]
                       : type == module_.types[1] ? module_.addresses[1]
                                                  : -1;
            if (PostCommand(view_, entry, address_, words_)) {
                found_ = true;
                if (module_.appearanceSettles) changed_ = false;
            }
            return;
        }
        if (changed_ && PostCommand(view_, entry, address_, words_)) {
            changed_ = false;
            AfterChangePosted();
        }
    }

    Module module_;
    std::vector<std::uint32_t> words_;
    std::uint64_t serial_ = 0;
    bool changed_ = false, found_ = false;
    std::int32_t address_ = -1;
    AreaView view_{kDeviceAreaName};
};

}  // namespace jov::sensors
