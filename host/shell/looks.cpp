// Each look is a light or dark palette around one accent colour, so that every widget of the program, the ribbon
// included, changes with it.
#include "host/shell/looks.h"

#include "host/shell/commands.h"
#include "platform/files/settings.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

namespace tv::shell {
namespace {

// LookFor picks a set of tones by command id and passes it through Make, which builds the palette
// with MakePalette and hands the same tones to the ribbon's colours, so both stay in step.
// ApplyLookToApplication sets only the style and the palette; its caller must give the ribbon its
// colours. StoredLook and StoreLook keep just the id, so tones edited here also reach a choice
// stored earlier.
constexpr auto kLookValue = "ApplicationLook";

// LookFor fills this by position, and ten neighbours share one type: two swapped colours still
// compile. A row that leaves out the last value is a light look.
struct Tones {
    QColor window, base, button, text, highlight, ribbonTop, ribbonBottom, tabRow, border, accent;
    bool dark = false;
};

QPalette MakePalette(const Tones& t) {
    QPalette p;
    const QColor disabledText = t.dark ? QColor(0x80, 0x80, 0x80) : QColor(0xa0, 0xa0, 0xa0);
    p.setColor(QPalette::Window, t.window);
    p.setColor(QPalette::WindowText, t.text);
    p.setColor(QPalette::Base, t.base);
    p.setColor(QPalette::AlternateBase, t.dark ? t.base.lighter(115) : t.window.lighter(103));
    p.setColor(QPalette::ToolTipBase, t.dark ? QColor(0x2b, 0x2b, 0x2e) : QColor(0xff, 0xff, 0xe8));
    p.setColor(QPalette::ToolTipText, t.text);
    p.setColor(QPalette::PlaceholderText, disabledText);
    p.setColor(QPalette::Text, t.text);
    p.setColor(QPalette::Button, t.button);
    p.setColor(QPalette::ButtonText, t.text);
    p.setColor(QPalette::BrightText, Qt::red);
    p.setColor(QPalette::Highlight, t.highlight);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, t.accent);
    // The bevel shades all derive from the button colour. For a button of #f3f3f3 (243) both
    // lighter shades end at white, while Mid, a division by 1.3, comes to about 187.
    p.setColor(QPalette::Light, t.button.lighter(150));
    p.setColor(QPalette::Midlight, t.button.lighter(120));
    p.setColor(QPalette::Mid, t.button.darker(130));
    p.setColor(QPalette::Dark, t.button.darker(160));
    p.setColor(QPalette::Shadow, t.button.darker(250));
    // The calls above set a role for all colour groups at once, so the disabled text must come
    // after them or it would be overwritten.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        p.setColor(QPalette::Disabled, role, disabledText);
    }
    return p;
}

Look Make(int id, const QString& style, const Tones& t) {
    Look look;
    look.id = id;
    look.styleName = style;
    look.palette = MakePalette(t);
    // Positional again, but in the ribbon's order: the tab row comes first here and eighth in
    // Tones.
    look.ribbon = {t.tabRow,       t.ribbonTop,
                   t.ribbonBottom, t.border,
                   t.text,         t.dark ? QColor(0xb0, 0xb0, 0xb0) : t.text.lighter(180),
                   t.accent,       t.dark ? t.ribbonTop.lighter(140) : QColor(0xfc, 0xe8, 0xb0)};
    return look;
}

}  // namespace

Look LookFor(int id) {
    const QString fusion = QStringLiteral("Fusion");
    switch (id) {
        case kLookXp1:
            return Make(id, QStringLiteral("Windows"),
                        {"#ece9d8", "#ffffff", "#ece9d8", "#000000", "#316ac5", "#fbfaf5", "#e3dfcc", "#dcd8c4",
                         "#aca899", "#316ac5"});
        case kLookXp2:
            return Make(id, fusion,
                        {"#d4d0c8", "#ffffff", "#d4d0c8", "#000000", "#0a246a", "#f2f0ea", "#d8d4cb", "#c8c4bb",
                         "#8e8a80", "#847c6a"});
        case kLookOffice2003:
            return Make(id, fusion,
                        {"#dbe8fb", "#ffffff", "#d4e3fa", "#101820", "#3169c6", "#f3f8ff", "#c6dcf9", "#b9d1f3",
                         "#7f9db9", "#2a5aa8"});
        case kLookVs2005:
            return Make(id, fusion,
                        {"#eeede5", "#ffffff", "#eeede5", "#000000", "#3d6aa7", "#fafaf6", "#e3e1d6", "#d6d3c6",
                         "#a7a596", "#5d6b8c"});
        case kLookOfficeBlue:
            return Make(id, fusion,
                        {"#d5e4f7", "#ffffff", "#dde9f8", "#15375f", "#3a78c4", "#f1f7ff", "#c9dcf4", "#bcd3f0",
                         "#8db2e3", "#1f5fa8"});
        case kLookOfficeBlack:
            return Make(id, fusion,
                        {"#3b3b3f", "#2a2a2d", "#4a4a4f", "#eeeeee", "#d9822b", "#55555b", "#3f3f44", "#2b2b2e",
                         "#1b1b1d", "#c06a1b", true});
        case kLookOfficeSilver:
            return Make(id, fusion,
                        {"#e8eaee", "#ffffff", "#eceef2", "#1e2630", "#6d7f99", "#fbfbfc", "#dfe2e8", "#d3d7de",
                         "#a6acb6", "#6e7a8a"});
        case kLookOfficeAqua:
            return Make(id, fusion,
                        {"#dcecef", "#ffffff", "#e2f0f2", "#12373d", "#2e8b9a", "#f3fafb", "#cfe6ea", "#c0dde2",
                         "#8ebec6", "#2a7f8d"});
        default:
            // Returns the default look's own id, not the one asked for, so the result's id can
            // differ from the argument.
            return Make(kLookWindows7, fusion,
                        {"#f0f0f0", "#ffffff", "#f3f3f3", "#1e1e1e", "#3399ff", "#fdfeff", "#e4ecf7", "#dfe9f5",
                         "#b6c6da", "#2b579a"});
    }
}

void ApplyLookToApplication(const Look& look) {
    // The factory returns null for a style key it does not know; the current style then stays and
    // only the palette changes. The palette is set last so that the look's colours prevail over
    // the new style's.
    if (QStyle* style = QStyleFactory::create(look.styleName)) QApplication::setStyle(style);
    QApplication::setPalette(look.palette);
}

int StoredLook() {
    // The number is returned as stored, without a check; LookFor maps an unknown one to the
    // default look.
    return Settings().Int(QString::fromLatin1(kLookValue), kLookWindows7);
}

bool StoreLook(int id) {
    Settings settings;
    settings.SetValue(QString::fromLatin1(kLookValue), id);
    return settings.Sync();
}

}  // namespace tv::shell
