// Check box: the platform's check box on the run screen. While the project runs and the box is enabled, each click
// sends the new state (0 or 1); a put of the state sends it too. Its background is its own colour or, when
// transparent, the page's.
#include "base/component.h"
#include "components/indicators/common/look.h"

#include <QCheckBox>
#include <QPointer>

namespace {

using jov::indicators::ArgbFromColorRef;

// The background until a colour is put or loaded, or the page's colour arrives while the box is
// transparent.
constexpr std::uint32_t kFirstBrush = 0xC0C0C0;

}  // namespace

// brush_ is the colour in use and is derived: color_ when opaque, the page's colour when
// transparent. Changes to either source reach it through SetBrush, which also refreshes the
// widget.
class CJovCheckBoxCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJovCheckBoxCtrl>& m) {
        using C = CJovCheckBoxCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "Check", "Состояние флажка; запись посылает его на выход", &C::GetCheck, &C::SetCheck);
        m.Property(2, "Name", "Текст флажка", &C::GetName, &C::SetName);
        m.Property(3, "Color", "Цвет фона", &C::GetColor, &C::SetColor);
        m.Property(4, "Transparent", "Фон цвета страницы", &C::GetTransparent, &C::SetTransparent);
        m.Property(5, "Enable", "Доступность флажка при исполнении", &C::GetEnable, &C::SetEnable);
    }

    tv::VBool GetCheck() const { return tv::VBool::FromRaw(static_cast<std::int16_t>(check_)); }
    void SetCheck(tv::VBool v) {
        // The old state is not compared, so putting the same state sends it again.
        check_ = v ? 1 : 0;
        UpdateBox();
        SendState();
        SetModifiedFlag();
    }
    QString GetName() const { return name_; }
    void SetName(QString v) {
        name_ = std::move(v);
        UpdateBox();
        SetModifiedFlag();
    }
    std::int32_t GetColor() const { return color_; }
    void SetColor(std::int32_t v) {
        color_ = v;
        // While transparent, the colour is only remembered; SetTransparent applies it when the box
        // becomes opaque.
        if (!transparent_) SetBrush(static_cast<std::uint32_t>(color_));
        SetModifiedFlag();
    }
    tv::VBool GetTransparent() const { return tv::VBool::FromRaw(transparent_ != 0 ? 1 : 0); }
    void SetTransparent(tv::VBool v) {
        // Stored before the branch because SetColor tests it: with the old value still set, color_
        // would not reach the brush.
        transparent_ = v.raw;
        if (transparent_ != 0)
            SetBrush(BaseBackColor());
        else
            SetColor(color_);
        SetModifiedFlag();
    }
    tv::VBool GetEnable() const { return tv::VBool::FromRaw(enable_ != 0 ? 1 : 0); }
    void SetEnable(tv::VBool v) {
        enable_ = v.raw;
        UpdateBox();
        SetModifiedFlag();
    }

    bool HasAppearance() const override { return IsOperatorInstance(); }

    // The operator instance shows the platform's check box; the view that owns the widget keeps it to the window's
    // size. The control keeps the box's state, so the widget only mirrors it.
    QWidget* CreateChildWidget(QWidget* parent) override {
        if (!IsOperatorInstance()) return nullptr;
        box_ = new QCheckBox(parent);
        // Without a filled background the palette's Window colour, set in UpdateBox, would not be
        // painted behind the box.
        box_->setAutoFillBackground(true);
        box_->setBackgroundRole(QPalette::Window);
        // The widget may outlive this control; the handle, never reused, tells whether the control still lives.
        const tv::WindowHandle self = Handle();
        // Qt emits clicked for the user's click but not for setChecked, so the setChecked in
        // UpdateBox does not send the state a second time. With box_ as the context, the
        // connection ends with the widget.
        QObject::connect(box_, &QCheckBox::clicked, box_, [this, self](bool checked) {
            if (tv::IsWindow(self)) OnClicked(checked);
        });
        // Brings the new widget up to the text, state and colour set before it existed.
        UpdateBox();
        return box_;
    }

private:
    enum Pin { kState = 1 };

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("CheckBox"));
        ApplyStandardSize(115, 45, 60, 20, true);
        AddPin(jov::Output(kState, jov::PinType::OUT_BOOL, "Вкл\\Выкл", "На выходе управляющий сигнал")
                   .Kind(jov::kind::kInteger));
        AddPropertyManagerPin();
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30001);
        // The lower of the two versions decides which fields are exchanged: at 0x10000 the name
        // and the state, at 0x30000 the colour too, at 0x30001 also the transparency. A field left
        // out keeps its present value.
        const std::uint32_t version = std::min(LoadedVersion(), DefaultVersion());
        if (version >= 0x10000) {
            px.Exchange(QStringLiteral("Название"), name_, QStringLiteral("Check"));
            px.Exchange(QStringLiteral("Состояние"), check_, 0);
        }
        if (version > 0x10000) px.Exchange(QStringLiteral("Цвет фона"), color_, 0xC0C0C0);
        if (version > 0x30000) px.Exchange(QStringLiteral("Прозрачность"), transparent_, 0);
        // The brush is not stored, so a load derives it again from the flag and the colour. The
        // loaded state is shown but not sent from here.
        if (px.IsLoading()) {
            if (transparent_ != 0)
                SetBrush(BaseBackColor());
            else
                SetColor(color_);
        }
        UpdateBox();
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    void SetRunMode(bool run) override {
        // UpdateBox reads the run flag, so the base must take the new mode first.
        CJovBasicOle::SetRunMode(run);
        UpdateBox();
    }

    tv::LResult OnBackColor(std::uint32_t color) override {
        CJovBasicOle::OnBackColor(color);
        // An opaque box keeps its own colour when the page's changes.
        if (transparent_ != 0) SetBrush(color);
        return 0;
    }

    void OnClicked(bool checked) {
        // The widget has already toggled itself, so only check_ and the output have to follow; no
        // UpdateBox is needed.
        check_ = checked ? 1 : 0;
        SendState();
    }

    void SendState() { SendValue(kState, CaptionText(), check_, jov::kind::kInteger); }

    void SetBrush(std::uint32_t colorRef) {
        brush_ = colorRef;
        UpdateBox();
    }

    // The box is enabled only while running with Enable set.
    void UpdateBox() {
        // Puts and loads may come before the widget exists or after it is destroyed; in the second
        // case QPointer has turned null by itself.
        if (box_ == nullptr) return;
        box_->setText(name_);
        box_->setChecked(check_ != 0);
        box_->setEnabled(RunFlag() && enable_ != 0);
        QPalette palette = box_->palette();
        palette.setColor(QPalette::Window, QColor::fromRgba(ArgbFromColorRef(brush_)));
        box_->setPalette(palette);
        Invalidate();
    }

    std::int32_t check_ = 0;
    QString name_;
    std::int32_t color_ = 0;
    std::int32_t transparent_ = 0;
    std::int32_t enable_ = 1;
    std::uint32_t brush_ = kFirstBrush;
    QPointer<QCheckBox> box_;
};

JOV_COMPONENT(CJovCheckBoxCtrl, {.progId = "JOV.CheckBox.1",
                                 .name = "CheckBox",
                                 .group = jov::Group::Control,
                                 .icon = "☑",
                                 .inOperate = true,
                                 .help = "Флажок: щелчок оператора при исполнении посылает состояние 0 или 1"})
