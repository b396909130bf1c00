// The property manager: offers one input pin for each property of the component linked to its first pin, and asks
// the host to set that property whenever a value arrives on the pin.
#include "base/component.h"
#include "components/scripts/common/var_type_name.h"
#include "components/services/common/managed_targets.h"

#include <cmath>
#include <vector>

namespace jov::services {

// A link on the managed pin fills properties_, RebuildPins turns that list into pins, and an
// arriving value finds its record again by pin number alone. List and pins must therefore change
// together.
class CJOVPropertyManagerCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJOVPropertyManagerCtrl>& m) {
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
    }

private:
    // One offered property: the pin it gets, what the pin shows, the member that a value on it sets, and the value
    // passed on to it last in each form.
    struct funcInfoS {
        PinType pinType = PinType::IN_ALL;
        QString name;
        QString description;
        QString typeText;
        std::uint16_t variantType = 0;
        tv::DispId memberId = 0;
        // The last values are written just before each request and are not compared with the new
        // ones, so a repeated equal value is passed on again.
        std::int32_t lastInteger = -1;
        float lastFloat = -1.0f;
        double lastDouble = -1.0;
        QString lastText = QStringLiteral("-1");
    };

    // The property at index i of the list sits on pin i + 2.
    static constexpr std::int32_t kFirstPropertyPin = 2;
    static constexpr tv::DispId kFirstBaseId = 200;

    void OnCreate() override {
        SetDefaultCaption(QStringLiteral("Менеджер свойств"));
        SetNumberedCaption(QStringLiteral("Менеджер свойств"));
        // Creation starts with the managed pin alone. As published_ is still 0, the rebuild has no
        // old pins to withdraw from the host.
        properties_.clear();
        RebuildPins();
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x10000);
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    std::int32_t connectionInfo(std::int32_t ownWindow, std::int32_t ownPin, std::int32_t peerWindow,
                                std::int32_t peerPin) override {
        // The base class goes first, so that the links read below are those it leaves behind; its
        // result is returned unchanged.
        const std::int32_t result = CJovBasicOle::connectionInfo(ownWindow, ownPin, peerWindow, peerPin);
        if (ownPin == kManagedPin) ReadManagedProperties();
        return result;
    }

    void UnlinkPeer(tv::WindowHandle peer, std::int32_t ownPin) override {
        CJovBasicOle::UnlinkPeer(peer, ownPin);
        if (ownPin != kManagedPin) return;
        // The test covers links on all pins, not just the managed one. While any wire remains, the
        // list and its pins stay, so wires to property pins keep their places.
        if (Links().empty()) {
            properties_.clear();
            RebuildPins();
        }
        PublishPins();
    }

    void SetRunMode(bool run) override { ShowForRunMode(run); }

    // The last live link end of the first pin decides the list.
    void ReadManagedProperties() {
        // Clearing first means that without a live link the component falls back to the managed
        // pin alone.
        properties_.clear();
        for (const LinkRecord& link : Links()) {
            if (link.ownPin != kManagedPin) continue;
            managed_ = link.peerDispatch;
            // Each live link replaces the whole list and nothing is merged. A later link that is
            // not live leaves the list of the earlier one but still overwrites managed_.
            if (link.IsLive()) properties_ = PropertiesOf(*link.peerDispatch.object);
        }
        RebuildPins();
        // With an empty list only the managed pin exists and nothing is published here; the old
        // pins were already withdrawn by the rebuild.
        if (Pins().size() > 1) PublishPins();
    }

    // Skipped members take no pin number: if the second of three variables is not offered, the
    // first and third get pins 2 and 3. The order of Variables() thus decides which pin sets which
    // property.
    static std::vector<funcInfoS> PropertiesOf(tv::IDispatch& managed) {
        std::vector<funcInfoS> list;
        for (const tv::VarInfo& v : managed.GetTypeInfo().Variables()) {
            if (v.id >= kFirstBaseId) continue;
            funcInfoS record;
            const auto code = static_cast<std::uint16_t>(v.type);
            // Tested before the general case, which would otherwise label the member as an
            // ordinary integer. The type text is still one that IsIntegerType accepts, so values
            // are passed on in the same way.
            if (v.name.toLower().contains(u"color") && v.type == tv::VarType::I4) {
                record.typeText = QStringLiteral("OLE_COLOR");
                record.pinType = PinType::IN_SIGNAL;
            } else if (const std::optional<PinType> pin = PinTypeOf(code)) {
                record.typeText = jov::scripts::VarTypeName(code);
                record.pinType = *pin;
            } else {
                continue;
            }
            record.name = v.name;
            // Only the part before the first colon is shown on the pin: "Size: in points" becomes
            // "Size", and a text without a colon is kept whole.
            const qsizetype colon = v.doc.indexOf(u':');
            record.description = colon < 0 ? v.doc : v.doc.left(colon);
            record.variantType = code;
            record.memberId = v.id;
            list.push_back(std::move(record));
        }
        return list;
    }

    // The types that get a pin; the rest (interfaces, dates, variants) are not offered.
    static std::optional<PinType> PinTypeOf(std::uint16_t code) {
        // This choice sets only the look of the pin; PassOn and RefreshDataU go by the type text.
        // A code added here also needs its text recognised there, or its pin will appear but pass
        // nothing on.
        switch (code) {
            case 2:
            case 3:
            case 4:
            case 5:
            case 22:
                return PinType::IN_SIGNAL;
            case 8:
            case 30:
            case 31:
                return PinType::IN_STRING;
            case 11:
                return PinType::IN_BOOL;
            case 18:
            case 19:
            case 20:
            case 21:
            case 23:
                return PinType::IN_POLYSIGNAL;
            default:
                return std::nullopt;
        }
    }

    void RebuildPins() {
        RemoveAllPins();
        AddPin(kManagedPin, QString(), QStringLiteral("Контакт соединения с управляемым компонентом"), 0.5f, 0.0f,
               PinSide::Top, PinType::OUT_MANAGE, jov::kind::kManager, true, false);
        const auto n = static_cast<std::int32_t>(properties_.size());
        for (std::int32_t i = 0; i < n; ++i) {
            const funcInfoS& record = properties_[static_cast<std::size_t>(i)];
            // The pins divide the left side evenly: three properties sit at 0.25, 0.5 and 0.75.
            // Every pin is declared with the integer kind, whatever its property, and the real
            // kind is examined on arrival.
            AddPin(i + kFirstPropertyPin, record.name, record.description, 0.0f,
                   static_cast<float>(i + 1) / static_cast<float>(n + 1), PinSide::Left, record.pinType,
                   jov::kind::kInteger, true, false);
        }
        // The host forgets the pins that are gone.
        for (std::int32_t pin = n + kFirstPropertyPin; pin <= published_ + 1; ++pin)
            tv::Fire(*this, event::kContactPinInformation, UniqueIdent(), pin, QString(), QString(), 0.0f, 0.0f, 0, 0,
                     0, tv::VBool(false), tv::VBool(false));
        // Updated only after the loop above, which needs the old count. Going from 5 properties to
        // 2, it withdraws pins 4, 5 and 6; when the list grows or keeps its length it does
        // nothing.
        published_ = n;
        // Every property adds 14 to the height: none gives 50, ten give 190.
        const std::int32_t height = 50 + 14 * n;
        SetHeight(static_cast<std::uint32_t>(height));
        ApplyStandardSize(GetCompWidth(), height, 0, 0, true);
    }

    // Returns null for the pins outside the list, the managed pin among them. The pointer leads
    // into properties_, so it must not be kept across a rebuild.
    funcInfoS* RecordOf(std::int32_t pin) {
        const std::int32_t index = pin - kFirstPropertyPin;
        if (index < 0 || index >= static_cast<std::int32_t>(properties_.size())) return nullptr;
        return &properties_[static_cast<std::size_t>(index)];
    }

    static bool IsIntegerType(const QString& type) {
        // These spellings must equal the type texts stored in the records, letter case included.
        static const QStringList kIntegers = {"short",     "long", "WORD", "DWORD",    "LONGLONG",
                                              "ULONGLONG", "int",  "UINT", "OLE_COLOR"};
        return kIntegers.contains(type);
    }

    static bool IsTextType(const QString& type) {
        return type == u"LPCOLESTR" || type == u"VT_LPSTR" || type == u"VT_LPWSTR";
    }

    void RefreshData(const tv::Arrival& in) override {
        // No run flag is asked, so values are passed on in design as in run. The base class
        // receives every arrival, whether or not a record was found.
        if (funcInfoS* record = RecordOf(in.pin)) PassOn(*record, in);
        CJovBasicOle::RefreshData(in);
    }

    // Whole numbers for integer properties (a float cut toward zero), numbers for real ones, any nonzero integer as
    // true; texts come by the typed receiver.
    void PassOn(funcInfoS& record, const tv::Arrival& in) {
        // An arrival of any other kind leaves both flags false, and nothing is requested.
        const bool integer = in.kind == kind::kInteger;
        const bool real = in.kind == kind::kFloat;
        if (IsIntegerType(record.typeText)) {
            if (integer) {
                record.lastInteger = in.AsInt();
                RequestSetForEachTarget(*this, event::kSetCompPropertyLong, record.memberId, record.lastInteger);
            }
            if (real) {
                // 2.7 becomes 2 and -2.7 becomes -2. The cut value still travels by the float
                // request, although the property is an integer one.
                record.lastFloat = std::trunc(in.AsFloat());
                RequestSetForEachTarget(*this, event::kSetCompPropertyFloat, record.memberId, record.lastFloat);
            }
        } else if (record.typeText == u"float" || record.typeText == u"double") {
            if (integer || real) {
                // Float and double properties share the single-precision request, and an integer
                // is converted to float first.
                record.lastFloat = integer ? static_cast<float>(in.AsInt()) : in.AsFloat();
                RequestSetForEachTarget(*this, event::kSetCompPropertyFloat, record.memberId, record.lastFloat);
            }
        } else if (record.typeText == u"VARIANT_BOOL" && integer) {
            // The number itself is remembered while the request carries only true or false: 5 is
            // stored as 5 and sent as true. A float arriving here is ignored.
            record.lastInteger = in.AsInt();
            RequestSetForEachTarget(*this, event::kSetCompPropertyBool, record.memberId, tv::VBool(in.AsInt() != 0));
        }
    }

    void RefreshDataU(const tv::TypedArrival& in) override {
        // Text reaches text properties only: "12" on the pin of an integer property is not parsed
        // and sets nothing. An empty text is passed on like any other.
        if (funcInfoS* record = RecordOf(in.pin);
            record != nullptr && IsTextType(record->typeText) && in.value != nullptr && in.value->kind == kind::kText)
            if (const QString* text = in.value->Text()) {
                record->lastText = *text;
                RequestSetForEachTarget(*this, event::kSetCompPropertyBstr, record->memberId, record->lastText);
            }
        CJovBasicOle::RefreshDataU(in);
    }

    std::vector<funcInfoS> properties_;
    // The number of property pins made by the last rebuild. It is kept apart from the list because
    // properties_ already holds the new content when the old pins have to be withdrawn.
    std::int32_t published_ = 0;
    // The managed component's interface seen last on the first pin; only remembered, never called through.
    tv::DispatchRef managed_;
};

}  // namespace jov::services

JOV_COMPONENT(jov::services::CJOVPropertyManagerCtrl,
              {.progId = "JOV.PropertyManager.1",
               .name = "Менеджер свойств",
               .group = jov::Group::Service,
               .icon = "⚙",
               .help = "Задаёт свойства связанного компонента значениями, пришедшими на свои входы",
               .classId = "{0A87E13E-7D3B-40CA-B160-8BF4F939E6B5}"})
