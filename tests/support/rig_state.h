// The rig's inside: the ids it reads and puts, the peer on each pin of a component, and what an instance and the rig
// hold. Only the rig's own files include this.
#pragma once

#include "tests/support/rig.h"

#include "host/file/headless_pages.h"
#include "platform/surface/control_widget.h"
#include "platform/window/questions.h"

#include <QEvent>
#include <QUuid>

#include <algorithm>
#include <map>
#include <unordered_map>

namespace rig {

namespace event = jov::event;
namespace message = jov::message;

constexpr int kFirstControlId = 34000;
constexpr jov::PinType kManagerPinType = jov::PinType::IN_MANAGE;
using jov::dispid::kApplyChannels;
using jov::dispid::kCaption;
using jov::dispid::kCompHeight;
using jov::dispid::kCompWidth;
using jov::dispid::kConnectionInfo;
using jov::dispid::kLeftX;
using jov::dispid::kLeftY;
using jov::dispid::kMeDispatch;
using jov::dispid::kOnChangeGenParam;
using jov::dispid::kPostRunFromScada;
using jov::dispid::kQueOnRun;
using jov::dispid::kQueue;
using jov::dispid::kRemoveAllChannels;
using jov::dispid::kSecondIdent;
using jov::dispid::kUniqueIdent;
constexpr std::uint32_t kRunViewColor = 0xFFFFFF;

// The rig's end of one pin of a component: it records what the component sends there, feeds the component's inputs
// as a linked peer would, and answers resend requests.
class Peer final : public tv::Control, public tv::ValueReceiver {
public:
    Peer(Instance::Impl& owner, std::int32_t pin) : owner_(owner), pin_(pin) {}

    tv::ValueReceiver* QueryReceiver() override { return this; }
    tv::HResult Invoke(tv::DispId id, tv::InvokeKind kind, std::span<tv::Variant> args, tv::Variant* result) override {
        if (kind != tv::InvokeKind::PropertyGet || !args.empty()) return tv::HResult::MemberNotFound;
        if (id == kMeDispatch && result != nullptr)
            *result = tv::Variant(Self());
        else if (id == kCaption && result != nullptr)
            *result = tv::Variant(QStringLiteral("peer_%1").arg(pin_));
        else
            return tv::HResult::MemberNotFound;
        return tv::HResult::Ok;
    }

    void RefreshData(const tv::Arrival& in) override;
    void RefreshData2(const tv::ArrayArrival& in) override;
    void RefreshData5(const tv::DoubleArrival& in) override;
    void RefreshDataU(const tv::TypedArrival& in) override;
    void GetUncertainData(tv::WindowHandle requester, std::int32_t requesterPin, std::int32_t outputPin) override;

    // Calls `deliver` on the receiver of every live instance of the component.
    template <class Deliver>
    void Feed(Deliver&& deliver);

    std::int32_t Pin() const { return pin_; }
    int requests = 0;
    std::optional<float> answer;
    bool linked = false;

private:
    Instance::Impl& owner_;
    std::int32_t pin_;
};

struct Instance::Impl {
    Rig::Impl* rig = nullptr;
    QString progId;
    std::unique_ptr<tv::Control> scheme;
    std::unique_ptr<tv::Control> op;
    bool targetOperator = false;
    std::vector<PublishedPin> pins;
    std::vector<Event> events;
    std::map<std::int32_t, std::unique_ptr<Peer>> peers;
    std::map<std::int32_t, std::vector<Sent>> sent;
    bool pinsChanged = false;
    std::unique_ptr<tv::ControlWidget> widget;  // the operator twin's, made at the first shot or input
    Qt::MouseButtons held;

    tv::ControlWidget* Widget() {
        if (widget == nullptr && op != nullptr && op->HasWindow()) widget = std::make_unique<tv::ControlWidget>(*op);
        return widget != nullptr && widget->Bound() != nullptr ? widget.get() : nullptr;
    }
    void Mouse(QEvent::Type type, int x, int y, Qt::MouseButton button, std::uint32_t modifiers);

    std::vector<tv::Control*> Live() const {
        std::vector<tv::Control*> live;
        for (tv::Control* c : {scheme.get(), op.get()})
            if (c != nullptr && c->HasWindow()) live.push_back(c);
        return live;
    }
    tv::Control& Target() const { return targetOperator && op != nullptr ? *op : *scheme; }
    Peer& PeerOn(std::int32_t pin);
    void Link(Peer& peer);
    void LinkNewPins();
    void Record(tv::WindowHandle from, Sent sent) {
        sent.fromOperator = op != nullptr && op->HasWindow() && op->Handle() == from;
        sent.order = ++sentCount;
        this->sent[sent.pin].push_back(std::move(sent));
    }
    std::uint64_t sentCount = 0;
    void StorePin(PublishedPin pin) {
        auto it = std::find_if(pins.begin(), pins.end(), [&](const PublishedPin& p) { return p.number == pin.number; });
        if (it != pins.end())
            *it = std::move(pin);
        else
            pins.insert(std::upper_bound(pins.begin(), pins.end(), pin.number,
                                         [](std::int32_t n, const PublishedPin& p) { return n < p.number; }),
                        std::move(pin));
        pinsChanged = true;
    }
};

template <class Deliver>
void Peer::Feed(Deliver&& deliver) {
    for (tv::Control* target : owner_.Live())
        if (tv::ValueReceiver* receiver = target->QueryReceiver()) deliver(*receiver);
}

// --- the rig ----------------------------------------------------------------------------------------------------

struct Rig::Impl final : tv::ControlSite {
    // The instances stand on a page of the program's own, in its design view and run view, so that a save walks
    // them as it walks the program's pages. The model holds an instance's records only while it is saved or opened.
    tv::CCommon model;
    tv::HeadlessPages pages{model};
    tv::ProjectPageFrame* page = nullptr;
    tv::CTalvane2View& DesignView() const { return page->DesignView(); }
    tv::CTalvane2ViewOperate& RunView() const { return page->RunView(); }
    tv::UnattendedQuestions questions;
    bool wasManual = false;
    int nextIndex = 0;
    std::int32_t generatorCount = -1;  // what event 120 answers; below 0 it stays unanswered
    std::vector<std::unique_ptr<Instance>> instances;
    std::unordered_map<const tv::Control*, Instance::Impl*> owners;
    std::vector<tv::ArrayView> buffers;  // owned by the design view, as the program's are, until it closes

    // Also finds instances still being created.
    Instance::Impl* OwnerOf(tv::WindowHandle handle) const {
        for (const auto& [control, owner] : owners)
            if (control->HasWindow() && control->Handle() == handle) return owner;
        return nullptr;
    }

    void OnControlEvent(tv::Control& sender, tv::DispId id, std::span<tv::Variant> args) override;
    void Answer(tv::Control& sender, tv::DispId id, std::span<tv::Variant> args);

    // A stored exchange, when given, is replayed over the defaults, as loading a project does.
    std::unique_ptr<tv::Control> MakeControl(const QUuid& classId, Instance::Impl& owner, bool operatorView,
                                             QString* error, const tv::PropertyStream* exchange = nullptr,
                                             bool* exchangeRefused = nullptr);
    // The twins told of each other, as the program joins them when it makes the scheme instance.
    static void JoinTwins(Instance::Impl& impl);
    // Links the twins, finishes both as new instances, and keeps the instance.
    Instance& Adopt(std::unique_ptr<Instance::Impl> impl);
    void Update(tv::Control& control, bool operatorView, bool place = true);
    void LinkNewPins() {
        for (const auto& i : instances)
            i->impl_->LinkNewPins();
    }
};

}  // namespace rig
