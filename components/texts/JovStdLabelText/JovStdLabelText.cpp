// Static text: a fixed comment on the run screen, without pins, whose text the engineer types in a settings sheet.
#include "base/component.h"
#include "components/texts/JovStdLabelText/text_sheet.h"
#include "components/texts/common/text_panel.h"

namespace {

// Defines a text panel without pins, whose look is held in fields inherited from the panel base
// and drawn by PaintPanel. The text changes through the String property or through the settings
// sheet, which opens on a window message. Loading is layered by version: each newer group of
// fields is exchanged only if the data is recent enough, and is otherwise set to fixed values.
constexpr std::uint32_t kVersion = 0x30001;
// The grey that a new static text takes; the sheet's check box shows whether the background still has it.
constexpr std::int32_t kDefaultBackground = 0x808080;

}  // namespace

class CJovStdLabelTextCtrl final : public jov::texts::CTextPanelCtrl {
public:
    // Only the String setter is written in this class; the other accessors come from the base. The
    // numbers identify the properties, so a new property should take a free number rather than
    // shift these.
    static void Describe(tv::Members<CJovStdLabelTextCtrl>& m) {
        using C = CJovStdLabelTextCtrl;
        m.Property(1, "TextSize", "Размер текста в пунктах", &C::GetTextSize, &C::SetTextSize);
        m.Property(2, "TextStyle", "Начертание: FontStyleRegular, FontStyleBold, FontStyleItalic ...", &C::GetTextStyle,
                   &C::SetTextStyle);
        m.Property(3, "Transparent", "Фон цвета страницы", &C::GetTransparent, &C::SetTransparent);
        m.Property(4, "BackColor", "Цвет фона", &C::GetBackColor, &C::SetBackColor);
        m.Property(5, "String", "Текст комментария", &C::GetString, &C::SetString);
        m.Property(6, "Alignment", "Выравнивание: Align left, Middle или Right edge", &C::GetAlignment,
                   &C::SetAlignment);
        m.Property(7, "Frame", "Надпись в рамке", &C::GetFrame, &C::SetFrame);
        m.Property(8, "TextColor", "Цвет текста", &C::GetTextColor, &C::SetTextColor);
    }

    // Gives a new control its italic style before any settings are exchanged; the same style is
    // the default in DoPropExchange.
    CJovStdLabelTextCtrl() { textStyle_ = QStringLiteral("FontStyleItalic"); }

    void SetString(QString v) {
        text_ = std::move(v);
        Repaint();
    }

    bool HasAppearance() const override { return true; }
    void OnDraw(QPainter& painter, const tv::Rect& bounds) override { PaintPanel(painter, bounds); }

private:
    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Текст"));
        ApplyStandardSize(0, 0, 140, 30, true);
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, kVersion);
        // The lower version picks the groups below. For example, 0x10001 brings size, style and
        // transparency but no frame or alignment, and 0x30000 brings those too but no text colour.
        const std::uint32_t version = std::min(LoadedVersion(), DefaultVersion());
        // Text and background colour stand outside the version tests, so they are exchanged for
        // data of any age.
        px.Exchange(QStringLiteral("Текст"), text_, QStringLiteral("Комментарий"));
        px.Exchange(QStringLiteral("Цвет"), backColor_, kDefaultBackground);
        // Older data holds less; what it lacks is what a new control starts with.
        if (version > 0x10000) {
            px.Exchange(QStringLiteral("Размер цифр"), textSize_, 12);
            px.Exchange(QStringLiteral("Стиль текста"), textStyle_, QStringLiteral("FontStyleItalic"));
            px.Exchange(QStringLiteral("Цвет фона"), transparent_, 1);
        } else if (px.IsLoading()) {
            // Runs only while loading, as do the other fallbacks; without that test a save could
            // overwrite the live values. Fields are assigned outright so that nothing from before
            // the load survives.
            textSize_ = 0, transparent_ = 0;
            textStyle_ = QStringLiteral("FontStyleItalic");
        }
        if (version > 0x10001) {
            px.Exchange(QStringLiteral("Надпись в рамке"), frame_, 0);
            px.Exchange(QStringLiteral("Выравнивание: Align left; Middle; Right edge;"), alignment_,
                        QStringLiteral("Align left"));
        } else if (px.IsLoading()) {
            frame_ = 0;
            // The alignment becomes an empty string here, not the "Align left" that newer data
            // defaults to, so code that reads it has to accept both.
            alignment_.clear();
        }
        if (version > 0x30000)
            px.Exchange(QStringLiteral("Цвет текста"), textColor_, 0);
        else if (px.IsLoading())
            textColor_ = 0;
        // The closing steps run for loading and saving alike, after all fields have their final
        // values, so the repaint shows the complete state.
        ClearExchangeBaseFlag();
        SetModifiedFlag();
        Invalidate();
    }

    tv::LResult WindowProc(tv::Message message, tv::WParam wParam, tv::LParam lParam) override {
        if (message == jov::message::kOpenSettings) {
            // The flag passed in only reports whether the background is still the default grey;
            // the sheet returns nothing but text. Without a confirmed text, text_ and the modified
            // flag stay untouched.
            if (auto text = jov::texts::EditStaticText(text_, backColor_ == kDefaultBackground)) {
                text_ = *text;
                SetModifiedFlag();
            }
            Invalidate();
            // Returning 1 ends the handling here, whether or not a text was confirmed, and keeps
            // the message from the base class.
            return 1;
        }
        return CJovBasicOle::WindowProc(message, wParam, lParam);
    }
};

JOV_COMPONENT(CJovStdLabelTextCtrl, {.progId = "JOV.StdLabelText.1",
                                     .name = "Текст",
                                     .group = jov::Group::Text,
                                     .icon = "T",
                                     .inDesign = false,
                                     .inOperate = true,
                                     .help = "Неизменный комментарий на экране оператора"})
