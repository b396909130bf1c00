// Label: shows the text that arrives on its string input in its operator instance and passes it on at its string
// output; the text can also be put and sent through a property and a method.
#include "base/component.h"
#include "components/texts/common/text_panel.h"

namespace {

constexpr std::uint32_t kVersion = 0x30000;

}  // namespace

// Text reaches text_ from the String property, from the string input or from the stored project.
// The first two also send it on; a load only repaints. Painting and the appearance settings come
// from the panel base class, whose fields this class fills and stores. Both instances exchange the
// properties, but only the operator instance draws and reacts to the input.
class CJovLabelTextCtrl final : public jov::texts::CTextPanelCtrl {
public:
    static void Describe(tv::Members<CJovLabelTextCtrl>& m) {
        using C = CJovLabelTextCtrl;
        m.Property(1, "TextSize", "Размер текста в пунктах", &C::GetTextSize, &C::SetTextSize);
        m.Property(2, "TextStyle", "Начертание: FontStyleRegular, FontStyleBold, FontStyleItalic ...", &C::GetTextStyle,
                   &C::SetTextStyle);
        m.Property(3, "Transparent", "Фон цвета страницы", &C::GetTransparent, &C::SetTransparent);
        m.Property(4, "BackgroundColor", "Цвет фона", &C::GetBackColor, &C::SetBackColor);
        m.Property(5, "String", "Текст метки; запись посылает его на выход", &C::GetString, &C::SetString)
            .Alias("Text");
        m.Property(6, "Alignment", "Выравнивание: Align left, Middle или Right edge", &C::GetAlignment,
                   &C::SetAlignment);
        m.Property(7, "Frame", "Надпись в рамке", &C::GetFrame, &C::SetFrame);
        m.Method(8, "SendText", "Послать текст метки на выход", &C::SendText);
        m.Property(9, "TextColor", "Цвет текста", &C::GetTextColor, &C::SetTextColor);
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
    }

    // Values for a control that has loaded nothing yet; DoPropExchange replaces them.
    CJovLabelTextCtrl() { transparent_ = 1, frame_ = 1; }

    void SetString(QString v) {
        // The old text is not compared, so writing the same text again sends it again.
        text_ = std::move(v);
        Repaint();
        Send();
    }
    // Sends the text as it stands, for a script that wants to repeat it without writing the
    // property.
    void SendText() {
        Invalidate();
        Send();
    }

    bool HasAppearance() const override { return IsOperatorInstance(); }
    void OnDraw(QPainter& painter, const tv::Rect& bounds) override {
        if (IsOperatorInstance()) PaintPanel(painter, bounds);
    }

private:
    enum Pin { kInput = 1, kOutput };

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Метка"));
        ApplyStandardSize(180, 45, 120, 30, true);
        using jov::PinType;
        AddPin(jov::Input(kInput, PinType::IN_STRING, "Вход", "На вход подается строка - надпись метки")
                   .Kind(jov::kind::kText));
        AddPin(jov::Output(kOutput, PinType::OUT_STRING, "Выход", "На выход подается строка - надпись метки")
                   .Kind(jov::kind::kText)
                   .Flags(true, false));
        AddPropertyManagerPin();
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, kVersion);
        // The lower of the two versions decides how much is exchanged. The four values that follow
        // belong to every version.
        const std::uint32_t version = std::min(LoadedVersion(), DefaultVersion());
        px.Exchange(QStringLiteral("Строка пометки"), text_, QStringLiteral("Текст метки"));
        px.Exchange(QStringLiteral("Цвет фона"), backColor_, 0xFFFFFF);
        px.Exchange(QStringLiteral("Цвет текста"), textColor_, 0);
        px.Exchange(QStringLiteral("Прозрачность"), transparent_, 1);
        // Strictly greater: data of exactly version 0x10000 has no size, style, alignment or frame
        // and takes the other branch. That branch acts only while loading, so saving cannot reset
        // the fields.
        if (version > 0x10000) {
            px.Exchange(QStringLiteral("Размер цифр"), textSize_, 12);
            px.Exchange(QStringLiteral("Стиль текста"), textStyle_, QStringLiteral("FontStyleItalic"));
            px.Exchange(QStringLiteral("Выравнивание: Align left; Middle; Right edge;"), alignment_,
                        QStringLiteral("Align left"));
            // The default of 0 applies to newer data that lacks the entry, whereas older data gets
            // a frame below.
            px.Exchange(QStringLiteral("Надпись в рамке"), frame_, 0);
        } else if (px.IsLoading()) {
            // Older data holds no more; the rest is what a new control starts with.
            frame_ = 1, textSize_ = 0;
            textStyle_.clear(), alignment_.clear();
        }
        ClearExchangeBaseFlag();
        SetModifiedFlag();
        // The load may have changed text, colours and frame at once; one repaint covers them.
        Invalidate();
    }

    void RefreshDataU(const tv::TypedArrival& in) override {
        // Only the operator instance shows and passes on what arrives, so a chain of labels carries the text there.
        if (IsOperatorInstance() && in.pin == kInput && in.value != nullptr && in.value->kind == jov::kind::kText) {
            // A record may hold no text even though its kind says so; the label then keeps what it
            // shows.
            if (const QString* text = in.value->Text()) {
                // A copy, so the text can be repainted and sent again after the arrival is over.
                text_ = *text;
                Invalidate();
                Send();
            }
        }
        // Called for each arrival, whether or not the label took its text.
        CJovBasicOle::RefreshDataU(in);
    }

    void Send() {
        tv::TypedValue out = tv::TypedValue::FromText(text_, jov::kind::kText);
        // The record carries a number beside the text; it is set to -1.0 for each text sent,
        // whatever the text says.
        out.SetDouble(-1.0);
        // The record is a local passed by address, so it exists only for the length of this call.
        SendTypedValue(kOutput, CaptionText(), &out);
    }
};

JOV_COMPONENT(CJovLabelTextCtrl, {.progId = "JOV.LabelText.1",
                                  .name = "Метка",
                                  .group = jov::Group::Text,
                                  .icon = "A",
                                  .inOperate = true,
                                  .help = "Показывает текст, пришедший на вход, и передаёт его дальше"})
