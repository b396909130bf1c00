// Creation, closing, geometry, visibility, the common properties and their persistence.
#include "base/jov_basic_ole.h"

#include "base/module.h"
#include "platform/automation/registry.h"
#include "platform/window/post.h"
#include "platform/window/questions.h"
#include "suite/clients/windowslog.h"

#include <algorithm>

using namespace jov;

// Carries a component through its life as a control. At creation the host says whether the window
// is a scheme or an operator instance, and that answer steers sizing and visibility from then on.
// Closing notifies linked peers, closes the inner control and records outstanding failures. The
// property setters store a value and mark the component modified, and those the host follows also
// notify it. WindowProc leads the host's messages to these methods and passes the rest on to
// tv::Control.
CJovBasicOle::CJovBasicOle() = default;
// Failures that workers reported after OnClose wait in lateFailures_ and are collected here.
// Recording them makes a new log client, since OnClose has released the earlier one.
CJovBasicOle::~CJovBasicOle() {
    if (inner_ != nullptr) inner_->Close();
    // The component's own workers are joined by now, so nothing they failed at is left unrecorded.
    RecordPostedFailures(true);
}

int CJovBasicOle::OnCreateWindow() {
    // The base goes first, so that OnCreate finds the role, the window handles and the list entry
    // already set.
    if (OnCreateBase() == -1) return -1;
    OnCreate();
    return 0;
}

int CJovBasicOle::OnCreateBase() {
    // Starts at 0, so a request that nobody answers leaves a scheme instance. Only an answer of
    // exactly 1 makes an operator instance.
    std::int32_t view = 0;
    tv::Fire(*this, event::kDefineView, tv::Out(view));
    operatorInstance_ = view == 1;
    if (!operatorInstance_) {
        // Kept in the instance, so that closing one of thousands neither walks the list nor looks it up.
        openEntry_ = module::Instances().size();
        module::Instances().push_back({Handle(), module::Instances().size()});
    }
    hostWindow_ = ParentHandle();
    // Kept as a member because PostFailure reads it on worker threads and RecordPostedFailures
    // matches entries by it, even from the destructor.
    ownWindow_ = Handle();
    ownLiveness_ = tv::LiveHandle(ownWindow_);
    if (serverClient_) tv::Fire(*this, event::kConnectToServer, std::int32_t{1}, OwnWindow());
    meDispatch_ = Self();
    return 0;
}

void CJovBasicOle::OnClose() {
    if (openEntry_ != kNotOpen) {
        // The entry is blanked, not erased: other instances hold indexes into the same list, and
        // an erase would shift them. Operator instances have no entry and skip this.
        module::Instances()[openEntry_].window = 0;
        openEntry_ = kNotOpen;
    }
    for (const LinkRecord& link : links_)
        tv::PostMessage(link.peerWindow, message::kPeerClosed, ownWindow_, 0);
    if (serverClient_) tv::Fire(*this, event::kConnectToServer, std::int32_t{0}, uniqueIdent_);
    if (inner_ != nullptr) inner_->Close();
    // Must come before the log client is released, since recording writes through it. The closing
    // flag makes PostFailure keep later failures in the component instead of posting them.
    RecordPostedFailures(true);
    log_.reset();
}

void CJovBasicOle::SetNumberedCaption(const QString& baseName) {
    // Named while it is being created: the host reads the caption afterwards and needs no notice of it.
    caption_ = QStringLiteral("%1_%2").arg(baseName).arg(module::Instances().size());
    SetsHelpString(caption_);
    SetModifiedFlag();
}

void CJovBasicOle::SetDefaultCaption(const QString& text) {
    // A caption that is already there, such as a loaded one, is left alone.
    if (caption_.isEmpty()) SetCaption(text);
}

std::int32_t CJovBasicOle::SetBorderFlags(std::uint8_t left, std::uint8_t right, std::uint8_t top,
                                          std::uint8_t bottom) {
    // Only the value 1 sets a border; 2 or 255 clears it. The layout multiplies by these flags, so
    // they have to stay 0 or 1.
    borderLeft_ = left == 1;
    borderRight_ = right == 1;
    borderTop_ = top == 1;
    borderBottom_ = bottom == 1;
    return borderBottom_;
}

bool CJovBasicOle::CreateInnerControl(const QString& classIdText, bool enable, const QString&) {
    const QUuid id(classIdText);
    // Malformed text also yields a null id, so it ends here with inner_ untouched. Likewise, a
    // control whose window cannot be made is dropped before it could replace the present one.
    if (id.isNull()) return false;
    auto control = tv::classes::Create(id);
    if (control != nullptr) {
        control->InitNew();
        if (!control->CreateControl(this, this, 1001, tv::Rect::FromSize(0, 0, width_ - 10, height_), true))
            control.reset();
    }
    if (control == nullptr) return false;
    inner_ = std::move(control);
    inner_->EnableWindow(enable);
    return true;
}

void CJovBasicOle::OnChildEvent(tv::Control&, tv::DispId, std::span<tv::Variant>) {}

void CJovBasicOle::OnSize(int, int cx, int cy) {
    width_ = cx;
    height_ = cy;
    LayoutInnerControl();
}

void CJovBasicOle::LayoutInnerControl() {
    if (inner_ == nullptr || !inner_->HasWindow() || !inner_->IsWindowVisible()) return;
    const int b = borderThickness_;
    inner_->MoveWindow(b, b, width_ - 2 * b, height_ - 2 * b, true);
    // Each border that is set takes a further 10 off its side. At 100 by 50 with thickness 1 and
    // only the left and right borders, the control ends at (11, 1) with a size of 78 by 48.
    inner_->MoveWindow(b + 10 * borderLeft_, b + 10 * borderTop_, width_ - 2 * b - 10 * (borderLeft_ + borderRight_),
                       height_ - 2 * b - 10 * (borderTop_ + borderBottom_), true);
}

void CJovBasicOle::SetComponentSize(std::int32_t width, std::int32_t height) {
    width_ = width;
    height_ = height;
    MoveWindow(left_, top_, width_, height_, true);
}

void CJovBasicOle::ApplyStandardSize(std::int32_t sw, std::int32_t sh, std::int32_t ow, std::int32_t oh,
                                     bool remember) {
    // Only an operator instance is resized, to the second pair of sizes and without borders. A
    // scheme instance at most notes the first pair as its standard size and keeps its present one.
    if (operatorInstance_) {
        borderLeft_ = borderRight_ = borderTop_ = borderBottom_ = 0;
        SetComponentSize(ow, oh);
        if (remember) {
            // Read back from the fields after the move, so a size that OnSize stored meanwhile is
            // the one remembered.
            standardWidth_ = width_;
            standardHeight_ = height_;
        }
    } else if (remember) {
        standardWidth_ = sw;
        standardHeight_ = sh;
    }
}

tv::LResult CJovBasicOle::OnToggleWidth() {
    std::int32_t width;
    // Any width other than the narrow one returns to the narrow one first. With both side borders,
    // 90 becomes 75 and the next toggle gives 180. Going through SetWidth lets the host hear of
    // the change.
    if (borderLeft_ && borderRight_)
        width = width_ == 75 ? 180 : 75;
    else
        width = width_ == 55 ? 115 : 55;
    SetWidth(static_cast<std::uint32_t>(width));
    return 0;
}

tv::LResult CJovBasicOle::OnBackColor(std::uint32_t color) {
    backColor_ = color;
    Invalidate();
    return 0;
}

void CJovBasicOle::OnWindowPosChanging(tv::WindowPos& pos) {
    // The scheme instance only carries pins and links; its window never shows.
    if (!operatorInstance_) pos.show = false;
}

void CJovBasicOle::AboutBox() {
    tv::Questions::Current().Message(ownWindow_, QStringLiteral("%1 Control, версия 1.0").arg(module::LibraryName()),
                                     QStringLiteral("О компоненте"), tv::Buttons::Ok, tv::Icon::Information);
}

// --- properties -------------------------------------------------------------------------------------------------

void CJovBasicOle::SetuniqueIdent(std::int32_t v) {
    uniqueIdent_ = v;
    SetModifiedFlag();
}

void CJovBasicOle::SetSecondIdent(std::int32_t v) {
    secondIdent_ = v;
    SetModifiedFlag();
}

void CJovBasicOle::SetCaption(QString caption) {
    caption_ = std::move(caption);
    // The notice carries the window and not the text, so the new caption has to be stored before
    // it is posted.
    tv::PostMessage(hostWindow_, message::kCaptionChanged, ownWindow_, 0);
    SetModifiedFlag();
}

void CJovBasicOle::SetsHelpString(QString text) {
    helpString_ = std::move(text);
    SetModifiedFlag();
}

void CJovBasicOle::SetConfiguration(QString text) {
    configuration_ = std::move(text);
    tv::PostMessage(hostWindow_, message::kConfigurationChanged, ownWindow_, 0);
    SetModifiedFlag();
}

void CJovBasicOle::SetIsSource(std::int32_t v) {
    // Decides whether ExchangeBaseProperties goes beyond the version number.
    exchangeBase_ = v != 0;
    SetModifiedFlag();
}

void CJovBasicOle::SetIsVisibleAtRunTime(tv::VBool v) {
    // The raw value is kept, not reduced to 0 or 1. Any nonzero value shows the window, and going
    // from 1 to -1 counts as a change.
    const std::int32_t widened = v.raw;
    if (widened == visibleAtRunTime_) return;
    visibleAtRunTime_ = widened;
    // In other states the value is only stored, as the scheme window stays hidden in any case.
    if (operatorInstance_ && running_) ShowWindow(widened != 0);
    SetModifiedFlag();
}

void CJovBasicOle::Setqueue(std::int32_t v) {
    queue_ = v;
    SetModifiedFlag();
}

void CJovBasicOle::SetQueOnRun(std::int32_t v) {
    queOnRun_ = v;
    SetModifiedFlag();
}

// The four geometry properties act only on a change: a new size is applied as the standard size of both views
// (without remembering it), a new position moves the window; then the host hears of the new geometry.
void CJovBasicOle::ChangeGeometry(std::int32_t& field, std::uint32_t value, bool isSize) {
    // The properties are unsigned but the fields are signed: 0xFFFFFFF6 becomes -10, so a negative
    // position survives the passage.
    const auto v = static_cast<std::int32_t>(value);
    if (v == field) return;
    // The field is one of the four geometry members, and the calls below read those members, so it
    // is set first. For a scheme instance a new size then moves nothing and only reaches the host.
    field = v;
    if (isSize)
        ApplyStandardSize(width_, height_, width_, height_, false);
    else
        MoveWindow(left_, top_, width_, height_, true);
    FireComponentGeometry(uniqueIdent_, left_, top_, width_, height_);
    SetModifiedFlag();
}

void CJovBasicOle::SetWidth(std::uint32_t v) {
    ChangeGeometry(width_, v, true);
}
void CJovBasicOle::SetHeight(std::uint32_t v) {
    ChangeGeometry(height_, v, true);
}
void CJovBasicOle::SetLeft(std::uint32_t v) {
    ChangeGeometry(left_, v, false);
}
void CJovBasicOle::SetTop(std::uint32_t v) {
    ChangeGeometry(top_, v, false);
}

void CJovBasicOle::FireComponentGeometry(std::int32_t id, std::int32_t left, std::int32_t top, std::int32_t width,
                                         std::int32_t height) {
    tv::Fire(*this, event::kComponentGeometry, id, left, top, width, height);
}

void CJovBasicOle::FireMessageFromComponent(const QString& text, std::int32_t value) {
    tv::Fire(*this, event::kMessageFromComponent, text, value);
}

// --- persistence ------------------------------------------------------------------------------------------------

void CJovBasicOle::DoPropExchange(tv::PropExchange& exchange) {
    ExchangeBaseProperties(exchange, 0x10000);
    ClearExchangeBaseFlag();
    SetModifiedFlag();
}

void CJovBasicOle::ExchangeBaseProperties(tv::PropExchange& px, std::uint32_t defaultVersion) {
    defaultVersion_ = defaultVersion;
    // Exchanged ahead of the test below, so the version passes through the stream even when the
    // base properties do not.
    loadedVersion_ = px.ExchangeVersion(loadedVersion_, defaultVersion, true);
    // On loading, a component that already has an identifier keeps its present properties. On
    // saving, only the flag decides.
    if (!exchangeBase_ || (px.IsLoading() && uniqueIdent_ != 0)) return;
    // The names, exactly as spelled, and their order belong to the stored format, so changing
    // either would affect projects already saved.
    px.Exchange(QStringLiteral("Назваzние"), caption_);
    px.Exchange(QStringLiteral("Ширина"), width_);
    px.Exchange(QStringLiteral("Высота"), height_);
    px.Exchange(QStringLiteral("Лево"), left_, 0);
    px.Exchange(QStringLiteral("Верх"), top_, 0);
    px.Exchange(QStringLiteral("Идентификатор"), uniqueIdent_, 0);
    px.Exchange(QStringLiteral("Идент.2"), secondIdent_, 0);
    // Three retired fields keep their places in the stream: written as 0, dropped on reading.
    for (const char* retired : {"Идент вн.объекта", "Левый отступ", "Правый отступ"}) {
        std::int32_t placeholder = 0;
        px.Exchange(QString::fromUtf8(retired), placeholder, 0);
    }
    px.Exchange(QStringLiteral("Порядковый номер загрузки"), queue_);
    px.Exchange(QStringLiteral("Имя канала"), channelName_, QStringLiteral("№ канала"));
    px.Exchange(QStringLiteral("уникальный ID канала"), channelUniqueId_);
    px.Exchange(QStringLiteral("Подсказка"), helpString_, QString());
}

// --- messages ---------------------------------------------------------------------------------------------------

tv::LResult CJovBasicOle::WindowProc(tv::Message msg, tv::WParam wParam, tv::LParam lParam) {
    switch (msg) {
        case message::kPublishPins:
            PublishPins();
            return 0;
        case message::kRunMode:
            SetRunMode(wParam != 0);
            return 0;
        case message::kReportMode:
            // The report mode travels in lParam, whereas the run mode above travels in wParam.
            SetReportMode(lParam != 0);
            return 0;
        case message::kUnlinkPeer:
            UnlinkPeer(static_cast<tv::WindowHandle>(wParam), static_cast<std::int32_t>(lParam));
            return 0;
        case message::kBackColor:
            return OnBackColor(static_cast<std::uint32_t>(wParam));
        case message::kToggleWidth:
            return OnToggleWidth();
        case message::kFailurePosted:
            // The message carries no text. One call records everything queued for this window, so
            // a later notice may find nothing left.
            RecordPostedFailures();
            return 0;
        default:
            // Device notices are tried first; the method answers false for any other message,
            // which then gets the control's default handling.
            if (OnDeviceNotice(msg, wParam, lParam)) return 0;
            return tv::Control::WindowProc(msg, wParam, lParam);
    }
}
