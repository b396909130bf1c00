// Tooltip: a message on the run screen, drawn as a panel while the project is stopped and popping up near the
// pointer when it rests over the component. A text arriving on the string input replaces the message and is passed
// on at the string output.
#include "base/component.h"
#include "components/indicators/common/look.h"
#include "components/texts/common/text_face.h"

#include <QCursor>
#include <QPainter>
#include <QToolTip>

#include <optional>

namespace {

using jov::indicators::ArgbFromColorRef;

constexpr std::uint32_t kVersion = 0x10000;
// The pop-up's timers: the rest before it shows, and how long it stays.
constexpr std::uint32_t kShowTimer = 2000, kHideTimer = 2001;
// As the platform's tooltips do it: the pop-up stays ten times as long as the pointer must rest, and sits below
// and right of the pointer.
constexpr int kStayFactor = 10;
const QPoint kBesidePointer(2, 16);
// The font record kept with the settings: a 32-bit length, then the record's 92 bytes.
constexpr std::size_t kFontRecordSize = 92, kFontBlobSize = 4 + kFontRecordSize;

QString HtmlColor(std::int32_t colorRef) {
    return QColor::fromRgba(ArgbFromColorRef(static_cast<std::uint32_t>(colorRef))).name();
}

}  // namespace

class CJovTooltipTextCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJovTooltipTextCtrl>& m) {
        using C = CJovTooltipTextCtrl;
        m.Property(1, "MessageText", "Текст сообщения", &C::GetMessageText, &C::SetMessageText);
        m.Property(2, "TextSize", "Размер текста в пунктах", &C::GetTextSize, &C::SetTextSize);
        m.Property(3, "TextColor", "Цвет текста", &C::GetTextColor, &C::SetTextColor);
        m.Property(4, "BackGroundColor", "Цвет фона", &C::GetBackGroundColor, &C::SetBackGroundColor);
        m.Property(5, "TimeDelay", "Задержка появления подсказки, мс", &C::GetTimeDelay, &C::SetTimeDelay);
        m.Property(6, "OnOff", "Всплывающая подсказка включена", &C::GetOnOff, &C::SetOnOff);
        m.Property(7, "TextStyle", "Начертание текста (не используется)", &C::GetTextStyle, &C::SetTextStyle);
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
    }

    CJovTooltipTextCtrl() { EnableConnectToServer(); }

    QString GetMessageText() const { return message_; }
    void SetMessageText(QString v) {
        message_ = std::move(v);
        tool_.reset();
        if (onOff_ != 0) tool_ = message_;
        if (!tool_) HidePopup();
        SetModifiedFlag();
    }
    std::int16_t GetTextSize() const { return textSize_; }
    void SetTextSize(std::int16_t v) {
        textSize_ = v;
        SetModifiedFlag();
    }
    std::int32_t GetTextColor() const { return textColor_; }
    void SetTextColor(std::int32_t v) {
        textColor_ = v;
        Invalidate();
        SetModifiedFlag();
    }
    std::int32_t GetBackGroundColor() const { return backColor_; }
    void SetBackGroundColor(std::int32_t v) {
        backColor_ = v;
        Invalidate();
        SetModifiedFlag();
    }
    std::int32_t GetTimeDelay() const { return timeDelay_; }
    // The rest before the pop-up shows, in milliseconds; it then stays ten times as long.
    void SetTimeDelay(std::int32_t v) {
        timeDelay_ = v;
        SetModifiedFlag();
    }
    tv::VBool GetOnOff() const { return tv::VBool::FromRaw(static_cast<std::int16_t>(onOff_)); }
    void SetOnOff(tv::VBool v) {
        onOff_ = v.raw;
        SetModifiedFlag();
    }
    QString GetTextStyle() const { return {}; }
    void SetTextStyle(QString) { SetModifiedFlag(); }

    bool HasAppearance() const override { return IsOperatorInstance(); }

    void OnDraw(QPainter& painter, const tv::Rect& bounds) override {
        if (!IsOperatorInstance()) return;
        const int w = bounds.right, h = bounds.bottom;
        const QColor page = QColor::fromRgba(ArgbFromColorRef(BaseBackColor()));
        if (onOff_ != 0) {
            const QColor panel = QColor::fromRgba(ArgbFromColorRef(static_cast<std::uint32_t>(backColor_)));
            painter.fillRect(QRect(0, 0, w, h), RunFlag() ? page : panel);
        } else {
            painter.fillRect(QRect(-5, -5, w + 10, h + 10), page);
            jov::texts::PaintEtchedFrame(painter, w, h, QRect(-2, -2, w, h), -3);
        }
        if (RunFlag()) return;
        const QRgb ink = onOff_ != 0 ? ArgbFromColorRef(static_cast<std::uint32_t>(textColor_)) : 0xFF000000;
        jov::texts::DrawPlainText(painter, QRectF(2, 2, w - 4, h - 4), message_, ink, textSize_, 0,
                                  jov::texts::HAlign::Left);
    }

    // The pointer resting over the panel for the delay brings up the pop-up; leaving it takes it away.
    bool OnMouse(const tv::MouseInput& in) override {
        if (in.type == tv::MouseInput::Type::Leave) {
            HidePopup();
        } else if (in.type == tv::MouseInput::Type::Move && tool_ && !showing_) {
            SetTimer(kShowTimer, std::max(timeDelay_, 1));
        }
        return false;
    }

    // The platform asks as well when the pointer rests; it gets the pop-up that shows, so that it keeps it.
    QString ToolTip() const override { return showing_ ? PopupText() : QString(); }

    // The pop-up's text, in the colours put; the message is escaped, so it shows as plain text. Empty without a
    // tool.
    QString PopupText() const {
        if (!tool_ || tool_->isEmpty()) return {};
        return QStringLiteral(
                   "<table cellspacing=\"0\" cellpadding=\"4\" style=\"background-color:%1\"><tr>"
                   "<td style=\"color:%2; white-space:pre-wrap\">%3</td></tr></table>")
            .arg(HtmlColor(backColor_), HtmlColor(textColor_), tool_->toHtmlEscaped());
    }

private:
    enum Pin { kInput = 1, kOutput };

    void OnCreate() override {
        SetQueOnRun(1);
        SetNumberedCaption(QStringLiteral("Всплывающая подсказка"));
        ApplyStandardSize(180, 52, 200, 50, true);
        using jov::PinType;
        AddPin(jov::Input(kInput, PinType::IN_STRING, "Вход", "На вход подается строка").Kind(jov::kind::kInteger));
        AddPin(jov::Output(kOutput, PinType::OUT_STRING, "Выход", "На выход подается строка")
                   .Kind(jov::kind::kInteger)
                   .Flags(true, false));
        // A new window shows black on white, whatever was loaded before it.
        textColor_ = 0;
        backColor_ = 0xFFFFFF;
        AddPropertyManagerPin();
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, kVersion);
        px.Exchange(QStringLiteral("Строка пометки"), message_, QStringLiteral("Введите текст сообщения"));
        // Stored projects have the two colours under each other's names.
        px.Exchange(QStringLiteral("Цвет фона"), textColor_, 0xFFFFFF);
        px.Exchange(QStringLiteral("Цвет текста"), backColor_, 0);
        px.Exchange(QStringLiteral("Прозрачность"), onOff_, 1);
        if (LoadedVersion() == kVersion && DefaultVersion() == kVersion) {
            if (!px.IsLoading()) fontBlob_.WriteInt32(0, static_cast<std::int32_t>(kFontRecordSize));
            tv::Block read = fontBlob_;
            px.Exchange(QStringLiteral("Data Base"), read);
            // Only a record of the right length replaces the kept one.
            if (px.IsLoading() && read.Size() == kFontBlobSize && read.ReadInt32(0) == kFontRecordSize)
                fontBlob_ = read.Copy();
        }
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    void OnTimer(std::uint32_t id) override {
        if (id == kShowTimer) {
            KillTimer(kShowTimer);
            const QString text = PopupText();
            if (text.isEmpty() || !IsWindowVisible()) return;
            const int stay = std::max(timeDelay_, 1) * kStayFactor;
            // The clock takes it down; Qt's own limit only backs it up.
            QToolTip::showText(QCursor::pos() + kBesidePointer, text, nullptr, QRect(), stay + 1000);
            showing_ = true;
            SetTimer(kHideTimer, stay);
        } else if (id == kHideTimer) {
            HidePopup();
        } else {
            CJovBasicOle::OnTimer(id);
        }
    }

    void HidePopup() {
        KillTimer(kShowTimer);
        KillTimer(kHideTimer);
        if (std::exchange(showing_, false)) QToolTip::hideText();
    }

    void OnClose() override {
        HidePopup();
        CJovBasicOle::OnClose();
    }

    void SetRunMode(bool run) override {
        ShowForRunMode(run);
        CJovBasicOle::SetRunMode(run);
        Invalidate();
    }

    void RefreshDataU(const tv::TypedArrival& in) override {
        if (IsOperatorInstance() && in.pin == kInput && in.value != nullptr) {
            const QString* text = in.value->Text();
            if (in.value->kind == jov::kind::kText && text != nullptr) {
                message_ = *text;
                // The pop-up shows what the panel shows.
                if (tool_) tool_ = message_;
                Invalidate();
                tv::TypedValue out = tv::TypedValue::FromText(message_, jov::kind::kText);
                out.SetDouble(-1.0);
                SendTypedValue(kOutput, CaptionText(), &out);
            }
        }
        CJovBasicOle::RefreshDataU(in);
    }

    QString message_ = QStringLiteral("Введите текст сообщения");
    std::int16_t textSize_ = 12;
    std::int32_t textColor_ = 0;
    std::int32_t backColor_ = 0xFFFFFF;
    std::int32_t onOff_ = 0;
    std::int32_t timeDelay_ = 500;
    std::optional<QString> tool_;  // the pop-up's text; none until a MessageText put while on
    bool showing_ = false;
    tv::Block fontBlob_{kFontBlobSize};
};

JOV_COMPONENT(CJovTooltipTextCtrl, {.progId = "JOV.JovTooltipTextCtrl.1",
                                    .name = "Тестовое сообщение",
                                    .group = jov::Group::Text,
                                    .icon = "?",
                                    .inOperate = true,
                                    .help = "Сообщение на экране: панель при остановке и подсказка у указателя",
                                    .compInfoScheme = 0,
                                    .compInfoOperator = 0})
