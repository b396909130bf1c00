// List box: a list of strings on the run screen; the string the operator selects leaves as its text, as the integer
// it holds, or as its index. The strings come from the stored list text or from a text on the input, separated by
// ";" or by line breaks.
#include "base/component.h"
#include "components/indicators/common/look.h"
#include "components/texts/common/list_text.h"
#include "platform/files/numbers.h"

#include <QListWidget>
#include <QPointer>

#include <bit>

namespace {

const QString kStrings = QStringLiteral("Строки");
const QString kNumbers = QStringLiteral("Численные значения");
// Stored projects know the pins only from this version on.
constexpr std::uint32_t kPinsVersion = 0x30002;

}  // namespace

class CJOVListBoxCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJOVListBoxCtrl>& m) {
        using C = CJOVListBoxCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        // The project file keeps a property under its type name, which must be a name an XML attribute can have.
        m.Property(1, "Данные списка", "Строки списка через \";\"", &C::GetData, &C::SetData).Alias("Данные_списка");
        m.Property(2, "Тип списка", "Строки, Численные значения или иное (номер строки)", &C::GetType, &C::SetType)
            .Alias("Тип_списка");
    }

    QString GetData() const { return list_; }
    void SetData(QString v) {
        list_ = std::move(v);
        Fill(list_);
        SetModifiedFlag();
    }
    QString GetType() const { return type_; }
    void SetType(QString v) {
        type_ = std::move(v);
        Invalidate();
        SetModifiedFlag();
    }

    bool HasAppearance() const override { return IsOperatorInstance(); }

    QWidget* CreateChildWidget(QWidget* parent) override {
        if (!IsOperatorInstance()) return nullptr;
        box_ = new QListWidget(parent);
        box_->setSortingEnabled(false);
        box_->setUniformItemSizes(true);
        QFont font = jov::indicators::IndicatorFont(0, 0);
        font.setPixelSize(16);
        box_->setFont(font);
        const tv::WindowHandle self = Handle();
        QObject::connect(box_, &QListWidget::currentRowChanged, box_, [this, self](int row) {
            if (!tv::IsWindow(self) || mirroring_) return;
            selected_ = row;
            SendSelected();
        });
        Mirror();
        return box_;
    }

private:
    enum Pin { kData = 1, kOut };

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Список"));
        ApplyStandardSize(180, 45, 350, 150, true);
        if (std::min(DefaultVersion(), LoadedVersion()) >= kPinsVersion) {
            AddPin(jov::Input(kData, jov::PinType::IN_STRING, "Данные", "Строки, отображаемые в списке")
                       .Kind(jov::kind::kText)
                       .Flags(true, false));
            AddPin(jov::Output(kOut, jov::PinType::OUT_ALL, "Строки", "На выход подается выбранная строка списка")
                       .Kind(jov::kind::kInteger)
                       .Flags(true, true));
        }
        AddPropertyManagerPin();
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, kPinsVersion);
        px.Exchange(QStringLiteral("Данные списка"), list_, QString());
        px.Exchange(QStringLiteral("Тип списка"), type_, kStrings);
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    // Only shown or hidden by the run mode: the inputs keep their last values.
    void SetRunMode(bool run) override {
        ShowForRunMode(run);
        SetRunFlag(run);
    }

    void RefreshDataU(const tv::TypedArrival& in) override {
        if (!IsOperatorInstance()) return;
        if (in.pin == kData && in.value != nullptr && in.value->kind == jov::kind::kText)
            if (const QString* text = in.value->Text()) Fill(*text);
        CJovBasicOle::RefreshDataU(in);
    }

    // The list exists on the run screen's instance only.
    void Fill(const QString& text) {
        if (!IsOperatorInstance()) return;
        strings_ = jov::texts::AllPieces(text);
        selected_ = -1;
        Mirror();
    }

    // Numbers and indices leave as float bits with the kind of an integer, as receivers of stored projects read them.
    void SendSelected() {
        const QString chosen = selected_ >= 0 ? strings_.value(selected_) : QString();
        if (type_ == kStrings) {
            tv::TypedValue record = tv::TypedValue::FromText(chosen);
            record.SetDouble(-1.0);
            SendTypedValue(kOut, HelpString(), &record);
            return;
        }
        const float value = static_cast<float>(type_ == kNumbers ? tv::LeadingInteger(chosen) : selected_);
        SendValue(kOut, HelpString(), std::bit_cast<std::int32_t>(value), jov::kind::kInteger);
    }

    void Mirror() {
        if (box_ == nullptr) return;
        mirroring_ = true;
        box_->clear();
        box_->addItems(strings_);
        box_->setCurrentRow(selected_);
        mirroring_ = false;
    }

    QString list_;
    QString type_ = kStrings;
    QStringList strings_;
    std::int32_t selected_ = -1;
    bool mirroring_ = false;
    QPointer<QListWidget> box_;
};

JOV_COMPONENT(CJOVListBoxCtrl, {.progId = "JOV.ListBox.1",
                                .name = "Список",
                                .group = jov::Group::Text,
                                .icon = "≣",
                                .inOperate = true,
                                .help = "Список строк; выбранная строка посылается текстом, целым числом или номером",
                                .classId = "{B3E86806-EA69-484F-80C2-333AAFB11EE5}"})
