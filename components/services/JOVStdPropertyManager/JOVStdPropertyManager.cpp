// The standard property manager: moves, sizes, shows and hides the component linked to its first pin while the
// project runs, by asking the host to set that component's base properties.
#include "base/component.h"
#include "components/services/common/managed_targets.h"
#include "platform/files/numbers.h"

namespace jov::services {

// Turns each number that arrives on an input pin into a request to the host for one base property
// of the managed component. OnCreate lays out the pins, RefreshData chooses the property by pin
// id, and RequestSetForEachTarget carries the value to the targets. The class has no fields of its
// own, so a value that comes outside run mode is not held here for a later start.
class CJOVStdPropertyManagerCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJOVStdPropertyManagerCtrl>& m) {
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
    }

private:
    // The input ids count up from kManagedPin in this order, so an id inserted in the middle
    // shifts those after it. OnCreate and the switch in RefreshData both rely on them.
    enum Pin { kManaged = kManagedPin, kLeft, kTop, kWidth, kHeight, kVisibility };

    void OnCreate() override {
        SetDefaultCaption(QStringLiteral("Менеджер стандартных свойств"));
        SetNumberedCaption(QStringLiteral("Менеджер стандартных свойств"));
        using T = PinType;
        using S = PinSide;
        AddPin(kManaged, QString(), QStringLiteral("Контакт соединения с управляемым компонентом"), 0.5f, 0.0f, S::Top,
               T::OUT_MANAGE, jov::kind::kManager, true, false);
        // The five inputs stand on the left side at 1/6, 2/6, 3/6, 4/6 and 5/6 of the range, which
        // spaces them evenly. One more input would need new fractions for all of them.
        AddPin(kLeft, QStringLiteral("Left"), QStringLiteral("Координата X ЛВ угла"), 0.0f, 1.0f / 6, S::Left,
               T::IN_SIGNAL, jov::kind::kFloat, true, false);
        AddPin(kTop, QStringLiteral("Top"), QStringLiteral("Координата Y ЛВ угла"), 0.0f, 1.0f / 3, S::Left,
               T::IN_SIGNAL, jov::kind::kFloat, true, false);
        AddPin(kWidth, QStringLiteral("Width"), QStringLiteral("Ширина компонента"), 0.0f, 0.5f, S::Left, T::IN_SIGNAL,
               jov::kind::kFloat, true, false);
        AddPin(kHeight, QStringLiteral("Height"), QStringLiteral("Высота компонента"), 0.0f, 2.0f / 3, S::Left,
               T::IN_SIGNAL, jov::kind::kFloat, true, false);
        AddPin(kVisibility, QStringLiteral("Visibility"), QStringLiteral("Видимость компонента в режиме запуска"), 0.0f,
               5.0f / 6, S::Left, T::IN_BOOL, jov::kind::kInteger, true, false);
    }

    void DoPropExchange(tv::PropExchange& px) override {
        // Only the base properties are exchanged, because values from the pins are passed on and
        // not stored.
        ExchangeBaseProperties(px, 0x10000);
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    // The value is read as a float whatever kind it comes with; visibility takes exactly the integer 1 as true.
    void RefreshData(const tv::Arrival& in) override {
        if (RunFlag()) {
            // Worked out once for the four geometry pins. The visibility case does not use it and
            // reads the arrival again as an integer.
            const std::int32_t whole = tv::TruncateToInt32(in.AsFloat());
            switch (in.pin) {
                case kLeft:
                    RequestSetForEachTarget(*this, event::kSetCompPropertyLong, dispid::kLeft, whole);
                    break;
                case kTop:
                    RequestSetForEachTarget(*this, event::kSetCompPropertyLong, dispid::kTop, whole);
                    break;
                case kWidth:
                    RequestSetForEachTarget(*this, event::kSetCompPropertyLong, dispid::kWidth, whole);
                    break;
                case kHeight:
                    RequestSetForEachTarget(*this, event::kSetCompPropertyLong, dispid::kHeight, whole);
                    break;
                case kVisibility:
                    // The test is equality with 1, not "nonzero": 0, 2 and -1 all set the property
                    // to false.
                    RequestSetForEachTarget(*this, event::kSetCompPropertyBool, dispid::kIsVisibleAtRunTime,
                                            tv::VBool(in.AsInt() == 1));
                    break;
                default:
                    break;
            }
        }
        // Runs for each arrival, in run mode or not, and after the request has been made.
        CJovBasicOle::RefreshData(in);
    }
};

}  // namespace jov::services

JOV_COMPONENT(jov::services::CJOVStdPropertyManagerCtrl,
              {.progId = "JOV.StdPropertyManager.1",
               .name = "Менеджер стандартных свойств",
               .group = jov::Group::Service,
               .icon = "⇲",
               .help = "Перемещает, изменяет размер, показывает и скрывает связанный компонент в режиме запуска",
               .classId = "{6A795EF3-05B2-4391-869C-17D081579745}"})
