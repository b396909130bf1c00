// Channel list: the operator picks one channel of the measurement server from a pop-up list, and the chosen name
// (followed by ";") leaves with the channel's identifier. The field shows the name on a colour that tells whether the
// channel is present and usable.
#include "base/component.h"
#include "components/indicators/common/look.h"
#include "components/texts/common/list_text.h"

#include "platform/window/questions.h"

#include <QCursor>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

using jov::indicators::ArgbFromColorRef;

// The default name in DoPropExchange. CheckChannel returns at once for it, so there it neither
// sends anything nor changes the active state.
const QString kNoChannel = QStringLiteral("вх.канал");
// Compared exactly: with another text in ShowList the list stays shut while the project runs.
const QString kShowListYes = QStringLiteral("Yes");
// Menu ids are this number plus the channel's index, so index 3 becomes 1003, and a menu result
// below 1000 means that nothing was chosen.
constexpr std::int32_t kFirstCommand = 1000;
// The unit "e" in which the drawing code measures its margins, the edge bands and the drop-down
// mark.
constexpr int kEdge = 2;
// The alpha of 0x6E (110 of 255) lets the state colour show through the highlight.
constexpr QRgb kHoverArgb = 0x6EBFDBFF;
constexpr QRgb kMarkArgb = 0xBE000000;

// Types of the server's channels that are not offered: the list leaves them out.
bool IsLeftOut(std::int32_t type) {
    // Used by OpenList and by CheckChannel alike, so a name set through the property or loaded
    // from a project is held to the same rule as a pick from the menu.
    return type == 4 || type == 5 || type == 7 || type == 10;
}

// Each of red, green and blue 40% of the way to 255.
QRgb Lightened(QRgb c) {
    // Integer arithmetic that rounds down: 0 becomes 102, 100 becomes 162, and 255 stays 255, so
    // the result cannot leave the byte range.
    const auto up = [](int v) { return v + (255 - v) * 40 / 100; };
    return qRgb(up(qRed(c)), up(qGreen(c)), up(qBlue(c)));
}

}  // namespace

// The channel is kept by name and by identifier, and the name leads: CheckChannel looks it up in
// the server's list and takes the identifier from there. Property writes, a load, a menu choice
// and changes of the server's list go through CheckChannel, which sets active_ and sends only when
// something is pending or the identifier moved. A start, a stop and a new link use Resend instead,
// which sends without that test. OnDraw only reads the resulting state and picks the colour from
// active_.
class CJovChannelListCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJovChannelListCtrl>& m) {
        using C = CJovChannelListCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "Channel", "Имя выбранного канала", &C::GetChannel, &C::SetChannel);
        m.Property(2, "ActiveColor", "Цвет фона, когда канал доступен", &C::GetActiveColor, &C::SetActiveColor);
        m.Property(3, "InactiveColor", "Цвет фона, когда канала нет", &C::GetInactiveColor, &C::SetInactiveColor);
        m.Property(4, "IsActive", "Канал есть в списке сервера и доступен", &C::GetIsActive, &C::SetIsActive);
        m.Property(5, "ShowList", "Yes: список открывается и при исполнении", &C::GetShowList, &C::SetShowList);
        m.Property(6, "NewStyle", "Новый вид поля", &C::GetNewStyle, &C::SetNewStyle);
    }

    // A client of the measurement server from the start, so that the host pushes it the channel lists.
    CJovChannelListCtrl() { EnableConnectToServer(); }

    QString GetChannel() const { return channel_; }
    void SetChannel(QString v) {
        channel_ = std::move(v);
        // Makes CheckChannel send even when the new name resolves to the identifier already held.
        sendPending_ = true;
        CheckChannel();
        SetModifiedFlag();
    }
    std::int32_t GetActiveColor() const { return activeColor_; }
    void SetActiveColor(std::int32_t v) {
        activeColor_ = v;
        // For a usable channel CheckChannel repaints only when a send is pending or the identifier
        // changed, so this flag is what brings the new colour to the screen. The channel goes out
        // once more along with it.
        sendPending_ = true;
        CheckChannel();
        SetModifiedFlag();
    }
    std::int32_t GetInactiveColor() const { return inactiveColor_; }
    void SetInactiveColor(std::int32_t v) {
        inactiveColor_ = v;
        CheckChannel();
        // Needed besides the check, because CheckChannel does not repaint for a usable channel
        // with nothing pending.
        Invalidate();
        SetModifiedFlag();
    }
    // The result of the last CheckChannel that got past the placeholder name; reading it starts no
    // new check.
    tv::VBool GetIsActive() const { return tv::VBool(active_); }
    // Read only: the host's copies between the twins write it too, and nothing changes.
    void SetIsActive(tv::VBool) {}
    QString GetShowList() const { return showList_; }
    void SetShowList(QString v) {
        showList_ = std::move(v);
        SetModifiedFlag();
    }
    tv::VBool GetNewStyle() const { return tv::VBool(newStyle_); }
    void SetNewStyle(tv::VBool v) {
        newStyle_ = v.raw != 0;
        Invalidate();
    }

    bool HasAppearance() const override { return IsOperatorInstance(); }
    Qt::CursorShape Cursor() const override { return newStyle_ && hover_ ? Qt::PointingHandCursor : Qt::ArrowCursor; }

    void OnDraw(QPainter& painter, const tv::Rect& bounds) override {
        if (!IsOperatorInstance()) return;
        const int w = bounds.Width(), h = bounds.Height();
        const QRgb state = ArgbFromColorRef(static_cast<std::uint32_t>(active_ ? activeColor_ : inactiveColor_));
        if (!newStyle_) {
            // The old look: white at the top running into the state colour at the bottom, with the
            // name drawn unshortened and without hover or drop-down mark.
            QLinearGradient fill(0, 0, 0, h);
            fill.setColorAt(0, Qt::white);
            fill.setColorAt(1, QColor::fromRgb(state));
            painter.fillRect(QRect(0, 0, w, h), fill);
            painter.setFont(jov::indicators::IndicatorFont(12, 0));
            painter.setPen(Qt::black);
            painter.drawText(QRect(0, 0, w, h), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, channel_);
            return;
        }
        const QColor back = QColor::fromRgb(ArgbFromColorRef(BaseBackColor()));
        painter.fillRect(QRect(0, 0, w, h), back);
        // The two halves overlap, so their order matters. At h = 25 the light one covers rows 2 to
        // 13 and the full colour then covers rows 12 to 21, which leaves the page colour above and
        // below.
        painter.fillRect(QRect(0, kEdge, w, h / 2), QColor::fromRgb(Lightened(state)));
        painter.fillRect(QRect(0, h / 2, w, h / 2 - kEdge), QColor::fromRgb(state));
        SoftenEdges(painter, w, h, back);
        // Comes after the softened edges, so the tint lies over them, and before the text and the
        // mark, which stay untinted.
        if (hover_) painter.fillRect(QRect(kEdge, kEdge, w - 2 * kEdge, h - 2 * kEdge), QColor::fromRgba(kHoverArgb));

        QFont font = QGuiApplication::font();
        font.setStyleHint(QFont::SansSerif);
        painter.setFont(font);
        if (!channel_.isEmpty()) {
            // The metrics are taken for the painter's own device, so measured and drawn widths
            // agree. At w = 140 the room is 120: the text starts at 2 and ends by 122, two pixels
            // short of the mark at 124.
            const QFontMetricsF metrics(font, painter.device());
            // The name keeps clear of the drop-down mark, which begins 7e + 2 pixels from the right.
            const double room = w - 8 * kEdge - 4;
            shown_ = jov::texts::FitInMiddle(
                channel_, [&](const QString& text) { return metrics.horizontalAdvance(text) <= room; });
        }
        painter.setPen(Qt::black);
        painter.drawText(QRect(kEdge, kEdge, w - 3 * kEdge, h - 3 * kEdge),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown_);

        // A triangle pointing down. At w = 140 and h = 25 its upper side runs from x = 124 to 132
        // at y = 9, and its tip is at (128, 15).
        const int top = h / 2 + kEdge / 2 - 2 * kEdge;
        QPainterPath mark;
        mark.moveTo(w - 7 * kEdge - 2, top);
        mark.lineTo(w - 3 * kEdge - 2, top);
        mark.lineTo(w - 5 * kEdge - 2, h / 2 + 3 * kEdge / 2);
        mark.closeSubpath();
        painter.fillPath(mark, QColor::fromRgba(kMarkArgb));
    }

    bool OnMouse(const tv::MouseInput& in) override {
        using Type = tv::MouseInput::Type;
        if (in.type == Type::Move && newStyle_) {
            // Moves arrive in quick succession; only the first one after entering needs a repaint.
            if (!hover_) {
                hover_ = true;
                Invalidate();
            }
        } else if (in.type == Type::Leave) {
            EndHover();
        } else if (in.type == Type::Release && in.button == tv::button::kLeft) {
            // While editing, a left click opens the list whatever ShowList says; while running it
            // needs "Yes".
            if (!RunFlag() || showList_ == kShowListYes) OpenList(QPoint(in.x, in.y));
            return true;
        } else if (in.type == Type::Release && in.button == tv::button::kRight) {
            // The right button needs "Yes" in both modes, unlike the left one.
            if (showList_ == kShowListYes) OpenList(QPoint(in.x, in.y));
            return true;
        }
        return false;
    }
    void OnFocus(bool gained) override {
        // Ends the highlight on loss of focus as well, so that it does not hang on a Leave event
        // alone.
        if (!gained) EndHover();
    }

private:
    enum Pin { kChannelOut = 1 };

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Измерительный канал"));
        ApplyStandardSize(115, 45, 140, 25, true);
        AddPin(jov::Output(kChannelOut, jov::PinType::OUT_POLYSIGNAL, "Канал", "Измерительный канал")
                   .Kind(jov::kind::kLabelledText)
                   .Flags(true, true));
        AddPropertyManagerPin();
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30001);
        // Makes the check after a load send the channel even if the stored identifier equals the
        // one in the list. It is set on saving too, so the next check that finds the channel
        // usable sends once more.
        sendPending_ = true;
        // The lower of the two versions decides which values are exchanged. At 0x10001, for
        // example, the name, identifier and colours are exchanged, but showList_ keeps the value
        // it had.
        const std::uint32_t version = std::min(LoadedVersion(), DefaultVersion());
        if (version >= 0x10000) {
            px.Exchange(QStringLiteral("Название канала"), channel_, kNoChannel);
            px.Exchange(QStringLiteral("ID канала"), channelId_, 0);
        }
        if (version >= 0x10001) {
            px.Exchange(QStringLiteral("Настройка цвета фона в активном состоянии"), activeColor_, 0xA0E1A0);
            px.Exchange(QStringLiteral("Настройка цвета фона в неактивном состоянии"), inactiveColor_, 0xA0A0E1);
        }
        if (version >= 0x30001)
            px.Exchange(QStringLiteral("Показывать выпадающий список с каналами"), showList_, kShowListYes);
        // The server's list may still be empty at this point. The field then turns inactive and
        // sends ";", and a later OnChannelChange puts it right.
        if (px.IsLoading()) CheckChannel();
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    tv::LResult WindowProc(tv::Message message, tv::WParam wParam, tv::LParam lParam) override {
        if (message == jov::message::kOpenSettings) {
            // No click point comes with this message, so the menu opens at the mouse pointer
            // instead of below the field.
            if (!RunFlag() || showList_ == kShowListYes) OpenList(std::nullopt);
            return 0;
        }
        return CJovBasicOle::WindowProc(message, wParam, lParam);
    }

    void SetRunMode(bool run) override {
        CJovBasicOle::SetRunMode(run);
        Resend();
    }

    std::int32_t connectionInfo(std::int32_t ownWindow, std::int32_t ownPin, std::int32_t peerWindow,
                                std::int32_t peerPin) override {
        CJovBasicOle::connectionInfo(ownWindow, ownPin, peerWindow, peerPin);
        // The pins are not examined: a call for whichever link sends the current channel, so a new
        // receiver need not wait for the next change.
        Resend();
        return 0;
    }

    void OnChannelChange(jov::ListChange, const jov::ChannelRecord&) override {
        // The kind of change and the record are ignored, because CheckChannel goes through the
        // whole list again. Only the operator instance reacts.
        if (IsOperatorInstance()) CheckChannel();
    }

    const std::vector<jov::ChannelRecord>& Channels() const { return ChannelLists().newChannels; }

    // Whether the chosen channel is in the server's list with a usable type; sends it when that changed.
    void CheckChannel() {
        // Leaves active_ and sendPending_ as they were.
        if (channel_ == kNoChannel) return;
        bool usable = false;
        const std::int32_t previousId = channelId_;
        // The loop runs to the end on purpose of the code below: among entries of the same name
        // the last one gives the identifier, while a single one of a usable type is enough to make
        // the channel usable.
        for (const jov::ChannelRecord& c : Channels()) {
            if (c.name != channel_) continue;
            channelId_ = c.id;
            if (!IsLeftOut(c.type)) usable = true;
        }
        // Catches a server that now lists the same name under another identifier: with 7 stored
        // and 12 in the list, the name goes out again with 12.
        const bool changed = channelId_ != previousId;
        if (usable) {
            // List changes that do not touch this channel end here without a send or a repaint.
            if (sendPending_ || changed) {
                Invalidate();
                SendChannel(channel_ + u';', channelId_);
                sendPending_ = false;
            }
            active_ = true;
            return;
        }
        Invalidate();
        // An empty name with identifier 0 tells the receivers that there is no channel. channel_
        // and channelId_ are kept, so the field recovers once the name is listed again.
        SendChannel(QStringLiteral(";"), 0);
        // Set together with active_ = false, so the return to a usable channel is sure to send and
        // repaint, even under the same identifier.
        sendPending_ = true;
        active_ = false;
    }

    // After a start, a stop or a new link the chosen name goes out again as it stands.
    void Resend() {
        // A name that is not listed goes out with the identifier held so far. Types are not looked
        // at, and active_ and sendPending_ stay as they are.
        for (const jov::ChannelRecord& c : Channels())
            if (c.name == channel_) channelId_ = c.id;
        SendChannel(channel_ + u';', channelId_);
    }

    void SendChannel(const QString& text, std::int32_t id) {
        SendValue(kChannelOut, text, id, jov::kind::kLabelledText);
    }

    // The pop-up list of the usable channels, below the field on the run screen or where the engineer last pointed.
    void OpenList(std::optional<QPoint> mouse) {
        if (Channels().empty()) return;
        std::vector<tv::MenuItem> items;
        for (std::size_t i = 0; i < Channels().size(); ++i) {
            const jov::ChannelRecord& c = Channels()[i];
            if (IsLeftOut(c.type)) continue;
            // The id comes from the place in the full list, not in the menu. If the second of
            // three channels is left out, the third is the menu's second item but has id 1002, so
            // Choose can index Channels() directly.
            items.push_back({.id = kFirstCommand + static_cast<int>(i), .text = c.name, .checked = c.id == channelId_});
        }
        std::int32_t x = 0, y = 0;
        tv::Fire(*this, jov::event::kGetViewOffsets, tv::Out(x), tv::Out(y));
        // The pointer stands where the click was, so the field's corner follows from the click's own point.
        QPoint at = QCursor::pos();
        // With the pointer at (510, 320) and the click at (10, 12) in the field, the corner is
        // (500, 308), and a height of 25 puts the menu at (500, 333).
        if (IsOperatorInstance() && mouse) at = at - *mouse + QPoint(0, height_);
        const int chosen = tv::Questions::Current().PopupMenu(Handle(), items, at.x(), at.y());
        if (chosen >= kFirstCommand) Choose(static_cast<std::size_t>(chosen - kFirstCommand));
    }

    // Every listed channel can be chosen, whatever its place in the list.
    void Choose(std::size_t index) {
        // The list is read afresh after the menu has closed, so the index is checked against its
        // present size.
        if (index >= Channels().size()) return;
        const QString previous = channel_;
        // A copy, so the steps below do not depend on the list's storage.
        const jov::ChannelRecord chosen = Channels()[index];
        channel_ = chosen.name;
        // Picking the current channel again sends nothing and does not mark the project as
        // modified.
        if (chosen.id == channelId_ && chosen.name == previous) return;
        channelId_ = chosen.id;
        // Required here: channelId_ already holds the new identifier, so CheckChannel sees no
        // change and would not send the new name without the flag.
        sendPending_ = true;
        CheckChannel();
        SetModifiedFlag();
    }

    // The four edges fade from the page colour at the border to nothing 2e pixels inside.
    static void SoftenEdges(QPainter& painter, int w, int h, const QColor& back) {
        // The same colour with alpha 0, so the fade changes only in opacity and not in hue.
        QColor clear = back;
        clear.setAlpha(0);
        const auto band = [&](QRectF rect, QPointF opaque, QPointF transparent) {
            QLinearGradient fade(opaque, transparent);
            fade.setColorAt(0, back);
            fade.setColorAt(1, clear);
            painter.fillRect(rect, fade);
        };
        const int e2 = 2 * kEdge;
        band(QRectF(0, -1, w, e2), QPointF(0, 0), QPointF(0, e2));
        band(QRectF(0, h - e2, w, e2), QPointF(0, h), QPointF(0, h - e2 - 1));
        band(QRectF(-1, 0, e2, h), QPointF(0, 0), QPointF(e2, 0));
        band(QRectF(w - e2, 0, w, h), QPointF(w, 0), QPointF(w - e2 - 1, 0));
    }

    void EndHover() {
        // Without a highlight there is nothing to repaint, so repeated Leave and focus events cost
        // nothing.
        if (!hover_) return;
        hover_ = false;
        Invalidate();
    }

    QString channel_;
    // Refreshed from the server's list by name; the stored value serves until the name is found
    // there.
    std::int32_t channelId_ = 0;
    std::int32_t activeColor_ = 0;
    std::int32_t inactiveColor_ = 0;
    QString showList_;
    bool newStyle_ = false;
    bool active_ = false;
    // True while a usable channel still has to be announced. Whenever active_ is false this is
    // true, and CheckChannel relies on that to send and repaint when the channel comes back.
    bool sendPending_ = true;
    bool hover_ = false;
    // The name as fitted to the width by the new look's last painting.
    QString shown_;
};

JOV_COMPONENT(CJovChannelListCtrl, {.progId = "JOV.JovChanList.1",
                                    .name = "Измерительный канал",
                                    .group = jov::Group::Text,
                                    .icon = "⏷",
                                    .inOperate = true,
                                    .help = "Выбор измерительного канала сервера из выпадающего списка",
                                    .classId = "{052DB147-84D5-4E8B-82DB-C07A5353FBCB}"})
