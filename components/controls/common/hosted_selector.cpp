// The hosted selectors' shared part: creating, laying out, driving and hearing the display they host.
#include "components/controls/common/hosted_selector.h"

#include "components/indicators/common/look.h"
#include "platform/automation/registry.h"

#include <QPainter>

#include <cmath>

namespace jov::controls {

namespace {

// Hosts a display control in one of two ways, as the base's inner control or in a window held by
// own_, and keeps that choice out of the rest of the class. Settings go down through Push to
// whatever Hosted finds, and a pick comes back through OnChildEvent to the derived class's
// OnPicked. The display has to be created first, since Push drops a value while no display has a
// window.
constexpr int kHostedId = 1001;
constexpr tv::DispId kPickedEvent = 1;

}  // namespace

CHostedSelector::~CHostedSelector() {
    if (own_ != nullptr) own_->Close();
}

void CHostedSelector::OnDraw(QPainter& p, const tv::Rect& bounds) {
    if (!IsOperatorInstance()) return;
    p.fillRect(QRect(-1, -1, bounds.Width() + 2, bounds.Height() + 2),
               QColor::fromRgba(indicators::ArgbFromColorRef(BaseBackColor())));
}

void CHostedSelector::AddValuePins(const char* description) {
    AddPin(jov::Output(kValue, jov::PinType::OUT_SIGNAL, "Число (Yn)", description).Kind(jov::kind::kFloat));
    AddPropertyManagerPin();
}

void CHostedSelector::CreateHostedAsInner(const char* classId) {
    if (!CreateInnerControl(QString::fromLatin1(classId), false)) return;
    if (!IsOperatorInstance()) InnerControl()->ShowWindow(false);
}

void CHostedSelector::CreateHostedOwnWindow(const char* classId) {
    if (!IsOperatorInstance()) return;
    auto control = tv::classes::Create(QUuid(QString::fromLatin1(classId)));
    if (control == nullptr) return;
    control->InitNew();
    // The id given here is the one OnChildEvent checks. own_ is set only after this succeeds, so a
    // failed creation leaves it null and Hosted falls back to the inner control.
    if (!control->CreateControl(this, this, kHostedId, tv::Rect{}, true)) return;
    own_ = std::move(control);
    own_->EnableWindow(false);
    FitOwnWindow();
}

tv::Control* CHostedSelector::Hosted() const {
    if (own_ != nullptr && own_->HasWindow()) return own_.get();
    tv::Control* inner = InnerControl();
    return inner != nullptr && inner->HasWindow() ? inner : nullptr;
}

void CHostedSelector::Push(tv::DispId id, tv::Variant value) {
    if (tv::Control* hosted = Hosted()) {
        tv::Variant arg[] = {std::move(value)};
        hosted->Invoke(id, tv::InvokeKind::PropertyPut, arg, nullptr);
    }
}

void CHostedSelector::EnableHosted(bool enable) {
    if (tv::Control* hosted = Hosted()) hosted->EnableWindow(enable);
}

void CHostedSelector::OnChildEvent(tv::Control& child, tv::DispId event, std::span<tv::Variant> args) {
    if (event != kPickedEvent || child.ControlId() != kHostedId || args.empty()) return;
    OnPicked(args[0]);
}

void CHostedSelector::OnClose() {
    if (own_ != nullptr) own_->Close();
    CJovBasicOle::OnClose();
}

void CHostedSelector::OnSize(int type, int cx, int cy) {
    // FitOwnWindow works from width_ and height_, not cx and cy, so it follows the base's own
    // handling of the size.
    CJovBasicOle::OnSize(type, cx, cy);
    FitOwnWindow();
}

void CHostedSelector::PublishPins() {
    CJovBasicOle::PublishPins();
    FitOwnWindow();
}

void CHostedSelector::FitOwnWindow() {
    if (own_ != nullptr && own_->HasWindow()) own_->MoveWindow(0, 0, width_, height_, true);
}

std::optional<float> WithinBounds(float value, float a, float b) {
    if (std::isnan(value)) return std::nullopt;
    if (std::isnan(a) || std::isnan(b)) return value;
    // std::clamp needs the lower bound first, so the two are sorted: 12 with bounds 10 and 0 gives
    // 10.
    return std::clamp(value, std::min(a, b), std::max(a, b));
}

}  // namespace jov::controls
