// A module set through the description exchange from a worker of the component's own: the module is found in the
// device table by its type and serial (a serial of 0 takes the first of the type), read every 500 ms when it
// appears or changes its place in the exchange order, and given the user's changes every 200 ms. A whole read or
// write is one step, so the two never use the lists at once. The member owns the worker, declared last, and starts
// it with Run; it shows what the module holds in Show and writes its changes in ApplyStep.
#pragma once

#include "base/component.h"
#include "components/sensors/common/description.h"
#include "components/sensors/common/serial_text.h"
#include "platform/window/worker.h"

#include <atomic>
#include <mutex>

namespace jov::sensors {

class CDescribedModuleCtrl : public CJovBasicOle {
public:
    explicit CDescribedModuleCtrl(std::int32_t type) : type_(type) {}

    QString GetSerialText() const {
        std::lock_guard lock(mutex_);
        return serialText_;
    }
    void SetSerialText(QString text) {
        {
            std::lock_guard lock(mutex_);
            serialText_ = std::move(text);
        }
        SetModifiedFlag();
    }

protected:
    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x10000);
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    // The module's place in the exchange order: board by board in increasing low serial word, by node index within
    // a board, devices at node index 0 left out. -1 when no module of the type has the serial.
    std::int32_t FindModule() {
        const std::int32_t k = FindTypedEntry(view_, type_, ParseSerialText(GetSerialText()));
        if (k < 0) return -1;
        entry_ = k;
        board_ = ReadDeviceEntry(view_, static_cast<std::size_t>(k)).board;
        return TableOrdinal(view_, static_cast<std::size_t>(k));
    }

    // What the module holds becomes the applied copy and the requested value. At a read the module wins, whatever
    // was set before (a project's value or the user's): the properties show the module's own settings. After a write,
    // `sent` is what went out: a value the user set while the write was under way no longer equals it, so it stays and
    // goes out on the next step.
    template <class T>
    static void Follow(std::atomic<T>& requested, T& applied, T module, const T* sent = nullptr) {
        if (sent == nullptr) {
            requested = module;
        } else {
            T expected = *sent;
            requested.compare_exchange_strong(expected, module);
        }
        applied = module;
    }

    // The worker's loop, until the stop.
    void Run(std::stop_token stop) {
        for (int pass = 0;; ++pass) {
            if (view_.Ensure()) {
                if (pass % kReadEvery == 0) ReadStep(stop);
                if (pass % kApplyEvery == 0) ApplyStep(stop);
            }
            if (!tv::Worker::Wait(stop, kPassMs)) return;
        }
    }

    // Takes the description just read into the requested and applied values (the member takes a written one
    // itself, with what it sent).
    virtual void Show() = 0;
    // Writes what the user changed, when the module has been read; a module that has gone clears `described_`.
    virtual void ApplyStep(std::stop_token stop) = 0;

    // The worker's own.
    DeviceDescription description_;
    bool described_ = false;
    std::int32_t entry_ = -1, board_ = -1;
    AreaView view_{kDeviceAreaName};

private:
    static constexpr auto kPassMs = std::chrono::milliseconds(100);
    static constexpr int kReadEvery = 5, kApplyEvery = 2;

    void ReadStep(std::stop_token stop) {
        const std::int32_t o = FindModule();
        if (o < 0) {
            described_ = false;
        } else if (o != previous_ || !described_) {
            DeviceDescription answer;
            const ExchangeResult result = ReadDevice(
                view_, [this] { return FindModule(); }, stop, answer);
            // An unanswered read keeps the settings; the next cycle reads again.
            if (result == ExchangeResult::Answered && !answer.first.empty() && !answer.second.empty()) {
                description_ = std::move(answer);
                Show();
                described_ = true;
            }
        }
        previous_ = o;
    }

    const std::int32_t type_;
    mutable std::mutex mutex_;  // the serial text
    QString serialText_ = QStringLiteral("0x0000000000000000");
    std::int32_t previous_ = -1;  // the worker's own
};

}  // namespace jov::sensors
