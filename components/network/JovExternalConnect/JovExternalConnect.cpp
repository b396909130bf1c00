// Inter-page link: a two-way relay between pages. Whatever arrives on one pin leaves on the other as it came; the
// host tells each instance its partners of the opposite role, and the instance offers them in a menu. Choosing a
// partner links the two: the sender's output to the receiver's input, as a link of the project.
#include "base/component.h"
#include "components/network/JovExternalConnect/pair_request.h"
#include "platform/window/post.h"
#include "platform/window/questions.h"

#include <QCursor>

#include <vector>

using jov::relay::kFirstEnd;
using jov::relay::kPairRequest;
using jov::relay::kSecondEnd;

namespace jov::network {

class CJovExternalConnectCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJovExternalConnectCtrl>& m) {
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Method(1, "FillNaibList", "Заполнить список партнёров", &CJovExternalConnectCtrl::FillNaibList);
        m.Property(2, "Receiver", "Роль: вход или выход", &CJovExternalConnectCtrl::GetReceiver,
                   &CJovExternalConnectCtrl::SetReceiver);
        m.Method(3, "PrepareDataForRequest", "Данные для запроса", &CJovExternalConnectCtrl::PrepareDataForRequest);
    }

    std::int32_t FillNaibList(std::int32_t window, QString caption) {
        const auto handle = static_cast<tv::WindowHandle>(window);
        if (window == 0 && caption.isEmpty()) {  // NOLINT(bugprone-branch-clone): a false match of the two calls
            partners_.clear();
        } else if (handle != Handle()) {
            partners_.push_back({handle, std::move(caption), false});
        }
        return 0;
    }

    tv::VBool GetReceiver() const { return tv::VBool(receiver_); }
    void SetReceiver(tv::VBool v) {
        receiver_ = v.raw != 0;
        PublishPins();
        SetModifiedFlag();
    }

    // Nothing ever fills these: the request data stay empty.
    void PrepareDataForRequest(QString& text, std::int32_t& first, std::int32_t& second) {
        text = requestText_;
        first = requestFirst_;
        second = requestSecond_;
    }

private:
    enum Pin { kLeft = 1, kRight };
    static constexpr tv::Message kCommand = 0x0111;  // a menu command, its number in the low word
    static constexpr int kFirstPartnerCommand = 1001;
    static constexpr int kLastCommand = 1200;

    struct Partner {
        tv::WindowHandle window = 0;
        QString caption;
        bool linked = false;
    };

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Межстраничная связь"));
        AddPin(Input(kLeft, PinType::IN_ALL, "Вход", "Входные или выходные данные").Kind(kind::kInteger));
        AddPin(Output(kRight, PinType::OUT_ALL, "Выход", "Входные или выходные данные").Kind(kind::kInteger));
        AddPropertyManagerPin();
    }

    static std::int32_t Other(std::int32_t pin) { return pin == kLeft ? kRight : kLeft; }
    static bool Relayed(std::int32_t pin) { return pin == kLeft || pin == kRight; }

    void RefreshData(const tv::Arrival& in) override {
        if (Relayed(in.pin)) SendValue(Other(in.pin), in.label, static_cast<std::int32_t>(in.bits), in.kind);
        CJovBasicOle::RefreshData(in);
    }
    // An array keeps the kind it came with, so that a text array stays one; nothing is reported to the host.
    void RefreshData2(const tv::ArrayArrival& in) override {
        if (Relayed(in.pin)) SendArray(Other(in.pin), in.label, in.array, in.count, in.kind);
    }
    void RefreshData5(const tv::DoubleArrival& in) override {
        if (Relayed(in.pin)) SendDouble(Other(in.pin), in.label, in.kind, in.value);
        CJovBasicOle::RefreshData5(in);
    }
    void RefreshDataU(const tv::TypedArrival& in) override {
        if (Relayed(in.pin) && in.value != nullptr) SendTypedValue(Other(in.pin), in.label, in.value);
        CJovBasicOle::RefreshDataU(in);
    }

    tv::LResult WindowProc(tv::Message message, tv::WParam wParam, tv::LParam lParam) override {
        if (message == jov::message::kOpenSettings) {
            ShowPartners();
            return 0;
        }
        if (message == kPairRequest) {
            AskForPairing(static_cast<std::int32_t>(wParam), static_cast<std::int32_t>(lParam));
            return 0;
        }
        if (message == kCommand) {
            const int command = static_cast<int>(wParam & 0xFFFF);
            if (command > 1000 && command <= kLastCommand) {
                ChoosePartner(command - kFirstPartnerCommand);
                return 0;
            }
        }
        return CJovBasicOle::WindowProc(message, wParam, lParam);
    }

    // The partners in list order, each checked when one of this component's links already reaches it.
    void ShowPartners() {
        std::vector<tv::MenuItem> items;
        for (std::size_t j = 0; j < partners_.size(); ++j) {
            Partner& partner = partners_[j];
            bool linked = false;
            for (const jov::LinkRecord& link : Links())
                if (link.peerWindow == partner.window) linked = true;
            if (linked) partner.linked = true;
            items.push_back(
                {.id = kFirstPartnerCommand + static_cast<int>(j), .text = partner.caption, .checked = linked});
        }
        // The menu answers a click on the block, so it opens where the pointer is: the block's place on the screen
        // is the view's to know, not the component's.
        const QPoint at = QCursor::pos();
        const int chosen = tv::Questions::Current().PopupMenu(Handle(), items, at.x(), at.y());
        if (chosen >= kFirstPartnerCommand && chosen <= kLastCommand) ChoosePartner(chosen - kFirstPartnerCommand);
    }

    // Asks both ends to pair their facing pins: this one's own pin, the partner's opposite one.
    void ChoosePartner(int index) {
        if (index < 0 || static_cast<std::size_t>(index) >= partners_.size()) return;
        const Partner& partner = partners_[static_cast<std::size_t>(index)];
        if (partner.linked) return;
        tv::PostMessage(Handle(), kPairRequest, kFirstEnd, receiver_ ? kLeft : kRight);
        tv::PostMessage(partner.window, kPairRequest, kSecondEnd, receiver_ ? kRight : kLeft);
    }

    // Each end of a chosen pairing hears of it by its own message and asks the host to join the named pin: the first
    // end is remembered, the second completes the link (event ConnectorPoint: own window, own pin, which end).
    void AskForPairing(std::int32_t end, std::int32_t pin) {
        if ((end != kFirstEnd && end != kSecondEnd) || !Relayed(pin)) return;
        tv::Fire(*this, jov::event::kConnectorPoint, static_cast<std::int32_t>(Handle()), pin, end, std::int32_t{0},
                 std::int32_t{0}, std::int32_t{0}, std::int32_t{0});
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30000);
        if (LoadedVersion() >= 0x10000) px.Exchange(QStringLiteral("Вход/Выход"), receiver_, false);
        if (px.IsLoading() && Handle() != 0) PublishPins();
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    bool receiver_ = false;
    std::vector<Partner> partners_;
    QString requestText_;
    std::int32_t requestFirst_ = 0;
    std::int32_t requestSecond_ = 0;
};

}  // namespace jov::network

JOV_COMPONENT(jov::network::CJovExternalConnectCtrl, {.progId = "JOV.ExternalConnect.1",
                                                      .name = "Межстраничная связь",
                                                      .group = jov::Group::Network,
                                                      .icon = "⇄",
                                                      .help = "Передаёт данные между страницами проекта в обе стороны"})
