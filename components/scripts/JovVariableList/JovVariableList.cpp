// The variable list: named values that linked components send, kept as one text of name, tab and value lines, typed
// in its grid or read from a file, and handed whole to a scenario on a pulse.
#include "base/component.h"
#include "components/scripts/JovVariableList/variable_sheet.h"
#include "components/scripts/common/variable_text.h"
#include "platform/files/numbers.h"

#include <array>

// Collects named values from linked components into one text, list_, and sends that text out when
// a pulse arrives. Scalars, arrays and typed texts come in through three different handlers, which
// reduce them to a name and a value and leave the merging to the shared variable_text functions.
// The settings message opens the sheet on the same text and replaces it if the sheet is accepted.
// The text and the column widths are stored with the project, and the text is also a readable and
// writable property.
class CJovVariableListCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJovVariableListCtrl>& m) {
        using C = CJovVariableListCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Method(1, "Посылка списка переменных", "Послать список переменных", &C::SendVariables).Alias("SendVariables");
        m.Property(2, "VariableList", "Список переменных", &C::GetVariableList, &C::SetVariableList);
    }

    // As a pulse does it: only while the project runs.
    void SendVariables() {
        if (!RunFlag()) return;
        output_.kind = jov::kind::kText;
        // Takes the text as it stands at this moment, so values merged before the pulse are
        // included; an empty list is sent as well.
        output_.payload = list_;
        SendTypedValue(kList, HelpString(), &output_);
    }

    QString GetVariableList() const { return list_; }
    void SetVariableList(QString list) {
        list_ = std::move(list);
        SetModifiedFlag();
    }

private:
    // The numbers identify the pins both in AddPin and in the handlers, which compare them with
    // in.pin.
    enum Pin { kPulse = 1, kList, kData };

    void OnCreate() override {
        SetDefaultCaption(QStringLiteral("Список переменных"));
        SetNumberedCaption(QStringLiteral("Список переменных"));
        using T = jov::PinType;
        using S = jov::PinSide;
        AddPin(kPulse, QStringLiteral("Импульс"), QStringLiteral("На вход подается импульс"), 0.0f, 1.0f / 3, S::Left,
               T::IN_BOOL, jov::kind::kInteger, true, false);
        AddPin(kList, QStringLiteral("Список"), QStringLiteral("На выходе список соответствия переменных"), 1.0f, 0.5f,
               S::Right, T::OUT_STRING, jov::kind::kInteger, true, true);
        AddPin(kData, QStringLiteral("Данные"), QStringLiteral("На вход приходят переменные"), 0.0f, 2.0f / 3, S::Left,
               T::IN_ALL, jov::kind::kInteger, true, false);
        AddPropertyManagerPin();
        output_.kind = jov::kind::kText;
        output_.SetDouble(-1.0);
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30000);
        // Data of a lower version skips these four values, and the members keep what they held.
        if (std::min(LoadedVersion(), DefaultVersion()) >= 0x10000) {
            px.Exchange(QStringLiteral("Список переменных"), list_, QString());
            // A width of 0 means not chosen yet: when all three are 0, the sheet takes them from
            // its grid.
            px.Exchange(QStringLiteral("Ширина первого столбца"), widths_[0], 0);
            px.Exchange(QStringLiteral("Ширина второго столбца"), widths_[1], 0);
            px.Exchange(QStringLiteral("Ширина третьего столбца"), widths_[2], 0);
        }
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    void RefreshData(const tv::Arrival& in) override {
        // The pulse must read as exactly 1; another number on this pin sends nothing.
        if (in.pin == kPulse && in.AsInt() == 1) SendVariables();
        // Scalars are merged from the data pin, and the base class still gets the arrival
        // afterwards, whichever pin it came by.
        if (in.pin == kData) MergeScalar(in);
        CJovBasicOle::RefreshData(in);
    }

    // A scalar counts only with a label holding "&": the name is the label from there; a text value travels in the
    // label before it.
    void MergeScalar(const tv::Arrival& in) {
        // The first "&" divides the label and stays with the name. A text arriving with the label
        // "open&Valve" stores "open" under "&Valve"; the integer 5 with the same label stores "5"
        // and drops "open".
        const qsizetype amp = in.label.indexOf(u'&');
        if (amp < 0) return;
        QString value;
        if (in.kind == jov::kind::kInteger)
            value = QString::number(in.AsInt());
        else if (in.kind == jov::kind::kFloat)
            value = tv::FormatFixed(in.AsFloat());
        else if (in.kind == jov::kind::kText)
            value = in.label.left(amp);
        else
            return;
        jov::scripts::MergeVariable(list_, in.label.mid(amp), value);
    }

    // Every element is a variable of its own: the label numbered from 1, named from its "&" on. A count of 0 still
    // takes the first element; no sender sends more than the array capacity.
    void RefreshData2(const tv::ArrayArrival& in) override {
        // Arrays count on the pulse pin, unlike the scalars and typed texts, which count on the
        // data pin.
        if (in.pin != kPulse) return;
        const std::int32_t count = in.count == 0 ? 1 : std::min(in.count, jov::kArrayCapacity);
        std::vector<std::pair<QString, QString>> variables;
        for (std::int32_t i = 0; i < count; ++i) {
            // The label "T&x" with three elements gives the names "&x_1", "&x_2" and "&x_3". The
            // number is added at the end and holds no "&", so the test below passes for all
            // elements or for none.
            const QString label = QStringLiteral("%1_%2").arg(in.label).arg(i + 1);
            const qsizetype amp = label.indexOf(u'&');
            if (amp < 0) continue;
            const float element = in.array.FloatAt(static_cast<std::size_t>(i));
            variables.emplace_back(label.mid(amp), tv::FormatFixed(element));
        }
        // The variables are gathered first and merged in a single call, after the loop.
        jov::scripts::MergeVariables(list_, variables);
    }

    void RefreshDataU(const tv::TypedArrival& in) override {
        // The value pointer is tested before its kind is read, and Text() may still answer null.
        // The whole label is handed over here, including what stands before the "&", because the
        // text itself travels in the value.
        if (in.pin == kData && in.value != nullptr && in.value->kind == jov::kind::kText && in.label.contains(u'&'))
            if (const QString* text = in.value->Text()) jov::scripts::MergeVariable(list_, in.label, *text);
        CJovBasicOle::RefreshDataU(in);
    }

    tv::LResult WindowProc(tv::Message message, tv::WParam wParam, tv::LParam lParam) override {
        if (message == jov::message::kOpenSettings) {
            // Without acceptance the result is empty, so the list stays and nothing is marked as
            // modified. The widths go in by reference, so the sheet can fill them even then. The
            // lambda's `this` is needed just for the duration of this modal call.
            if (std::optional<QString> edited = jov::scripts::EditVariableList(
                    Handle(), list_, widths_, [this](const QString& failure) { ReportFailure(failure); })) {
                list_ = std::move(*edited);
                SetModifiedFlag();
            }
            // The message is answered here after either outcome and does not reach the base class.
            return 1;
        }
        return CJovBasicOle::WindowProc(message, wParam, lParam);
    }

    QString list_;
    std::array<std::int32_t, 3> widths_{};
    // The kind is -1 until OnCreate sets it to text.
    tv::TypedValue output_{.kind = -1};
};

JOV_COMPONENT(CJovVariableListCtrl, {.progId = "JOV.VariableList.1",
                                     .name = "Список переменных",
                                     .group = jov::Group::Script,
                                     .icon = "&x",
                                     .help = "Собирает именованные значения от связанных компонентов и по импульсу "
                                             "передаёт весь список сценарию",
                                     .classId = "{0D54C0F7-9BF5-470B-A193-85DDCD5547FE}"})
