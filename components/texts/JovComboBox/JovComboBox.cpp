// Combo box: a drop-down list of strings on the run screen. The entry the operator picks leaves as its text, as the
// number the text holds, or as its index. The entries come from the stored list text, from a string array or from a
// text on the data input.
#include "base/component.h"
#include "components/indicators/common/look.h"
#include "components/texts/common/list_text.h"
#include "platform/files/numbers.h"

#include <QComboBox>
#include <QPointer>

#include <bit>

namespace {

// The numbers are stored in the project, so changing them would alter what saved lists send.
enum class Output { String = 0, Numerical = 1, Index = 2 };

}  // namespace

// The list text list_ is the source of the entries: Fill cuts it into entries_, and data from the
// input is first written back to list_ and then cut the same way. selected_ is the live choice and
// current_ the remembered one, which is stored and outlasts a stop. Every route to the output ends
// in Send, which does nothing without a selection. The widget is only a view: Mirror rebuilds it
// from these fields, and its signal feeds the operator's pick back through Picked.
class CJovComboBoxCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJovComboBoxCtrl>& m) {
        using C = CJovComboBoxCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "Data", "Строки списка через \";\"", &C::GetData, &C::SetData);
        m.Property(2, "Type", "Что посылается: String, Numerical или Index", &C::GetType, &C::SetType);
        m.Method(3, "SetPosition", "Выбрать строку по номеру и послать её", &C::SetPosition);
        m.Property(4, "GetElement", "Текст выбранной строки", &C::GetElement, &C::SetElement);
        m.Property(5, "CurrentPosition", "Номер выбранной строки", &C::GetCurrentPosition, &C::SetCurrentPosition);
    }

    QString GetData() const { return list_; }
    void SetData(QString v) {
        // Stores the text only; the entries on screen are not rebuilt here but at the next start.
        list_ = std::move(v);
        SetModifiedFlag();
    }
    QString GetType() const {
        switch (output_) {
            case Output::String:
                return QStringLiteral("String");
            case Output::Numerical:
                return QStringLiteral("Numerical");
            default:
                return QStringLiteral("Index");
        }
    }
    void SetType(QString v) {
        // Exact comparison: a text other than the first two names selects Index.
        output_ = v == u"String" ? Output::String : v == u"Numerical" ? Output::Numerical : Output::Index;
        SetModifiedFlag();
    }
    void SetPosition(std::int32_t index) {
        // A negative index means the first entry. With three entries, index 5 clears the
        // selection, and Picked then sends nothing and leaves current_ alone.
        Select(std::max(index, 0));
        Picked();
    }
    // Read only: the host's copies between the twins write it too, and nothing changes.
    void SetElement(QString) {}
    QString GetElement() const { return selected_ >= 0 ? entries_.value(selected_) : QString(); }
    std::int32_t GetCurrentPosition() const { return current_; }
    void SetCurrentPosition(std::int32_t v) {
        current_ = std::max(v, 0);
        // While stopped there are no entries to select from, so the number is only remembered, and
        // SetRunMode fits it to the list at the start.
        if (RunFlag()) {
            Select(current_);
            Picked();
        }
        SetModifiedFlag();
    }

    bool HasAppearance() const override { return IsOperatorInstance(); }

    QWidget* CreateChildWidget(QWidget* parent) override {
        if (!IsOperatorInstance()) return nullptr;
        box_ = new QComboBox(parent);
        box_->setEditable(false);
        box_->setFont(jov::indicators::IndicatorFont(0, 0));
        QFont font = box_->font();
        font.setPixelSize(16);
        box_->setFont(font);
        const tv::WindowHandle self = Handle();
        // Qt emits activated only for a choice by the user, also when the same entry is picked
        // again, so a repeated pick is sent again.
        QObject::connect(box_, &QComboBox::activated, box_, [this, self](int index) {
            // The window test uses the captured handle and comes first, so members are not touched
            // once the control's window is gone.
            if (!tv::IsWindow(self) || mirroring_) return;
            selected_ = index;
            Picked();
        });
        // Entries and selection may have been set before the widget existed.
        Mirror();
        return box_;
    }

private:
    enum Pin { kOut = 1, kData };

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Комбинированный список"));
        ApplyStandardSize(180, 45, 130, 24, true);
        AddPin(jov::Output(kOut, jov::PinType::OUT_ALL, "Строки", "На выход подается выбранная строка списка")
                   .Kind(jov::kind::kInteger)
                   .Flags(true, false));
        AddPin(jov::Input(kData, jov::PinType::IN_ALL, "Данные", "Строки, отображаемые в списке")
                   .Kind(jov::kind::kInteger)
                   .Flags(true, true));
        AddPropertyManagerPin();
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30000);
        if (std::min(LoadedVersion(), DefaultVersion()) >= 0x10000) {
            px.Exchange(QStringLiteral("Текст списка"), list_, QString());
            px.Exchange(QStringLiteral("Текущий элемент списка"), current_, 0);
            auto output = static_cast<std::int32_t>(output_);
            px.Exchange(QStringLiteral("Вид списка"), output, 0);
            // A stored number outside the known ones, such as 7, becomes Index, so output_ holds
            // one of the three named values.
            output_ = output == 0 ? Output::String : output == 1 ? Output::Numerical : Output::Index;
        }
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    // The list is filled and can be picked from only while running; nothing leaves at the start.
    void SetRunMode(bool run) override {
        CJovBasicOle::SetRunMode(run);
        // Runs on a stop too, which leaves the list empty; current_ survives to restore the choice
        // at the next start.
        entries_.clear();
        selected_ = -1;
        if (run && IsOperatorInstance()) {
            Fill();
            // A remembered 5 with three entries becomes 2. With no entries it becomes -1 and
            // selected_ stays at -1; Refill brings current_ back to 0 or more.
            current_ = std::min(current_, static_cast<std::int32_t>(entries_.size()) - 1);
            if (!entries_.isEmpty()) selected_ = current_;
        }
        Mirror();
    }

    // Only string arrays fill the list; arrays of numbers are not its entries.
    void RefreshData2(const tv::ArrayArrival& in) override {
        // Both the announced kind and the element type must be strings, because StringAt reads the
        // elements below.
        if (in.pin != kData || in.kind != jov::kind::kStringArray || in.array.Kind() != tv::ElementKind::String) return;
        QStringList elements;
        // The announced count is not relied on: a negative one counts as 0, and 10 with an array
        // of four elements gives 4.
        const auto count = std::min<std::size_t>(static_cast<std::size_t>(std::max(in.count, 0)), in.array.Count());
        for (std::size_t i = 0; i < count; ++i)
            elements.push_back(in.array.StringAt(i));
        // Kept as list text, so the Data property and the saved project show what arrived.
        list_ = jov::texts::JoinTerminated(elements);
        Refill();
    }

    void RefreshDataU(const tv::TypedArrival& in) override {
        if (in.pin == kData && IsOperatorInstance() && in.value != nullptr && in.value->kind == jov::kind::kText) {
            if (const QString* text = in.value->Text()) {
                list_ = jov::texts::JoinTerminated(jov::texts::NonEmptyPieces(*text));
                Refill();
            }
        }
        // The base class gets each arrival, including those handled above.
        CJovBasicOle::RefreshDataU(in);
    }

    void Refill() {
        Fill();
        // Remembered index 4 with two new entries becomes 1. An empty list gives -1, raised to 0,
        // for which Select finds no entry, so Send stays silent.
        current_ = std::max(std::min(current_, static_cast<std::int32_t>(entries_.size()) - 1), 0);
        Select(current_);
        Mirror();
        // New data therefore sends the selected entry without a pick by the operator.
        Send();
    }

    void Fill() { entries_ = jov::texts::NonEmptyPieces(list_); }

    // An index beyond the entries selects none.
    void Select(std::int32_t index) {
        // The callers have already raised the index to 0 or more; only the upper end is checked
        // here.
        selected_ = index < entries_.size() ? index : -1;
        Mirror();
    }

    void Picked() {
        if (selected_ < 0) return;
        // Carries the pick over to the stored index, since selected_ is reset by each start and
        // stop.
        current_ = selected_;
        Send();
    }

    // Texts always leave as texts, whatever kind arrived on the data input before.
    void Send() {
        if (selected_ < 0) return;
        const QString& entry = entries_[selected_];
        switch (output_) {
            case Output::String: {
                const tv::TypedValue record = TextRecord(entry);
                SendTypedValue(kOut, HelpString(), &record);
                return;
            }
            case Output::Numerical:
                // A float holds whole numbers exactly up to 16777216; an entry of 16777217 leaves
                // as 16777216.
                SendFloat(static_cast<float>(tv::LeadingNumber(entry)));
                return;
            case Output::Index:
                SendFloat(static_cast<float>(selected_));
                return;
        }
    }

    void SendFloat(float value) {
        // SendValue takes a 32-bit integer, so the float's bits travel unchanged in it and the
        // kind tells the receiver how to read them: 1.0 goes as 0x3F800000.
        SendValue(kOut, HelpString(), std::bit_cast<std::int32_t>(value), jov::kind::kFloat);
    }

    static tv::TypedValue TextRecord(const QString& text) {
        tv::TypedValue record = tv::TypedValue::FromText(text);
        record.SetDouble(-1.0);
        return record;
    }

    // The widget shows the control's entries and selection.
    void Mirror() {
        // Null in an instance without a widget, before its creation, and after Qt has destroyed
        // it.
        if (box_ == nullptr) return;
        // Makes the activated handler ignore anything raised during the rebuild.
        mirroring_ = true;
        box_->clear();
        box_->addItems(entries_);
        // Has to follow addItems: filling an empty QComboBox selects its first item, which would
        // show a choice even when selected_ is -1.
        box_->setCurrentIndex(selected_);
        box_->setEnabled(RunFlag());
        mirroring_ = false;
    }

    QString list_;
    // The stored index; unlike selected_ it may name an entry that does not exist at the moment.
    std::int32_t current_ = 0;
    Output output_ = Output::String;
    QStringList entries_;
    std::int32_t selected_ = -1;
    bool mirroring_ = false;
    // The parent widget owns the box; QPointer turns null when the box is destroyed, which Mirror
    // tests.
    QPointer<QComboBox> box_;
};

JOV_COMPONENT(CJovComboBoxCtrl,
              {.progId = "JOV.JovComboBox.1",
               .name = "Комбинированный список",
               .group = jov::Group::Text,
               .icon = "▾",
               .inOperate = true,
               .help = "Выпадающий список строк; выбранная строка посылается текстом, числом или номером",
               .classId = "{8804B79F-5061-4AD2-A283-C87FFB0255E2}"})
