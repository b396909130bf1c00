// The chart components' shared part.
#include "components/charts/common/hosted_chart.h"

#include "platform/automation/registry.h"
#include "platform/files/folders.h"
#include "platform/files/numbers.h"
#include "platform/files/paths.h"
#include "platform/window/clock.h"
#include "platform/window/questions.h"

#include <QColor>
#include <QDateTime>
#include <QPainter>

#include <QStringList>

namespace jov::charts {

HostedChart::~HostedChart() {
    Close();
}

bool HostedChart::Create(tv::Control* parent, tv::ControlSite* site, const char* classId, tv::Rect rect, bool visible,
                         int controlId) {
    auto control = tv::classes::Create(QUuid(QString::fromLatin1(classId)));
    // The new control stays in the local pointer until its window exists, so a failure on the way
    // destroys it and leaves own_ as it was.
    if (control == nullptr) return false;
    control->InitNew();
    if (!control->CreateControl(parent, site, controlId, rect, visible)) return false;
    own_ = std::move(control);
    return true;
}

tv::Control* HostedChart::Control() const {
    // A control of its own goes before an adopted one. Since a control without a window counts as
    // none, the calls below need no test of their own beyond this null.
    tv::Control* c = own_ != nullptr ? own_.get() : adopted_;
    return c != nullptr && c->HasWindow() ? c : nullptr;
}

bool HostedChart::Exists() const {
    return Control() != nullptr;
}

void HostedChart::Put(tv::DispId id, tv::Variant value) const {
    if (tv::Control* c = Control()) {
        tv::Variant arg[] = {std::move(value)};
        c->Invoke(id, tv::InvokeKind::PropertyPut, arg, nullptr);
    }
}

tv::Variant HostedChart::Get(tv::DispId id) const {
    tv::Variant result;
    if (tv::Control* c = Control()) c->Invoke(id, tv::InvokeKind::PropertyGet, {}, &result);
    return result;
}

tv::Variant HostedChart::Call(tv::DispId id, std::vector<tv::Variant> args) const {
    tv::Variant result;
    if (tv::Control* c = Control()) c->Invoke(id, tv::InvokeKind::Method, args, &result);
    return result;
}

void HostedChart::Move(int x, int y, int width, int height) const {
    if (tv::Control* c = Control()) c->MoveWindow(x, y, width, height, true);
}

void HostedChart::Enable(bool on) const {
    if (tv::Control* c = Control()) c->EnableWindow(on);
}

void HostedChart::Show(bool on) const {
    if (tv::Control* c = Control()) c->ShowWindow(on);
}

void HostedChart::Close() {
    // An owned control is closed before it is destroyed; an adopted one is merely forgotten, as
    // its owner closes it. A second Close finds nothing to do.
    if (own_ != nullptr) own_->Close();
    own_.reset();
    adopted_ = nullptr;
}

GraphTable::Outcome GraphTable::Set(const QString& label, const tv::ArrayView& data, std::int32_t count) {
    // An empty label cannot be stored, because an empty name is what marks a slot as free.
    if (data.IsNull() || label.isEmpty()) return Outcome::Ignored;
    // All the slots are searched for the name before a free one is taken; otherwise a gap in front
    // of the graph would give it a second slot. An update leaves the colour, the limits and used_
    // alone.
    for (GraphSlot& s : slots_) {
        if (s.name == label) {
            s.data = data;
            s.count = count;
            return Outcome::Updated;
        }
    }
    const int free = FirstFree();
    if (free >= kGraphSlots) return Outcome::Full;
    GraphSlot& s = slots_[static_cast<std::size_t>(free)];
    s.name = label;
    s.data = data;
    s.count = count;
    ++used_;
    return Outcome::Added;
}

void GraphTable::ClearNames() {
    // Colour, min and max survive, so the next graph to take a slot inherits them.
    for (GraphSlot& s : slots_) {
        s.name.clear();
        s.data = {};
        s.count = 0;
    }
    used_ = 0;
}

int GraphTable::FirstFree() const {
    for (int i = 0; i < kGraphSlots; ++i)
        if (slots_[static_cast<std::size_t>(i)].Free()) return i;
    return kGraphSlots;
}

QString GraphTable::ColoursText() const {
    QString text;
    for (const GraphSlot& s : slots_)
        text += QString::number(static_cast<std::int32_t>(s.color)) + u';';
    return text;
}

void GraphTable::SetColoursText(const QString& text) {
    // "255;128;" splits into three pieces, the last one empty, and sets two slots. "255;128" sets
    // just the first, and an empty text changes nothing. Slots beyond the given pieces keep their
    // colours.
    const QStringList pieces = text.split(u';');
    // The text after the last ";" is no piece.
    for (qsizetype i = 0; i + 1 < pieces.size() && i < kGraphSlots; ++i)
        slots_[static_cast<std::size_t>(i)].color = static_cast<std::uint32_t>(tv::LeadingInteger(pieces[i]));
}

namespace {
const char* const kPrecisions[] = {"1", "0.1", "0.01", "0.001", "0.0001", "0.00001", "0.000001"};
}

QString PrecisionText(std::int32_t decimals) {
    // Out-of-range decimals are clamped to the table: -1 gives "1" and 9 gives "0.000001".
    return QString::fromLatin1(kPrecisions[std::clamp(decimals, 0, 6)]);
}

std::int32_t PrecisionFromText(const QString& text) {
    // The match is exact, so "0.01" gives 2 but "0.010" falls through to 6. The last entry needs
    // no test, being the fallback itself.
    for (int i = 0; i < 6; ++i)
        if (text == QLatin1String(kPrecisions[i])) return i;
    return 6;
}

QString ResultFileToWrite(const tv::Control& owner, const QString& fileName, const QString& offered) {
    QString path = tv::MakeResultFilePath(fileName);
    // The operator is asked only when the property gives no path; a cancelled dialog becomes an
    // empty string, which also skips the folder step.
    if (path.isEmpty()) {
        tv::FileQuestion q;
        q.title = QStringLiteral("Сохранить");
        q.fileName = offered;
        q.filter = QStringLiteral("Файл результатов (*.dtu);;Все файлы (*.*)");
        q.defaultSuffix = QStringLiteral("dtu");
        path = tv::Questions::Current().SaveFile(owner.Handle(), q).value_or(QString());
    }
    if (!path.isEmpty() && !tv::FileExists(path)) tv::EnsureFileFolder(path);
    return path;
}

std::span<const float> FloatsOf(const tv::ArrayView& data, std::int32_t count) {
    const std::span<const float> all = data.Floats();
    // The span points into the array's own values without copying them. The count is raised to 0
    // before the cast, as a negative one would turn into a huge size.
    return all.first(std::min<std::size_t>(all.size(), static_cast<std::size_t>(std::max(0, count))));
}

}  // namespace jov::charts

namespace jov::charts {

double OleDateOf(const QDateTime& local) {
    // Counted on the local calendar, so that a day is always 1 whatever the clock change.
    const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
    // Both ends are labelled UTC although the time is local, which keeps clock changes out of the
    // difference. 1899-12-31 06:00 is 108000000 ms after the epoch, which gives 1.25.
    return static_cast<double>(epoch.msecsTo(QDateTime(local.date(), local.time(), Qt::UTC))) / 86400000.0;
}

double OleDateNow() {
    return OleDateOf(tv::Clock::WallNow().toLocalTime());
}

void FillPageBackground(QPainter& p, const tv::Rect& bounds, std::uint32_t c) {
    // The lowest byte is red: 0xD8E9EC becomes red 236, green 233, blue 216.
    p.fillRect(
        QRect(-1, -1, bounds.Width() + 2, bounds.Height() + 2),
        QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF)));
}

void CSelfHostedChart::OnDraw(QPainter& p, const tv::Rect& bounds) {
    if (!IsOperatorInstance()) return;
    EnsureChart();
    FillPageBackground(p, bounds, backColor_);
}

bool CSelfHostedChart::EnsureChart() {
    // Returns at once when the display exists, so it can be called at every paint and SetUpChart
    // runs once for each display made.
    if (chart_.Exists()) return true;
    if (!IsOperatorInstance() || !HasWindow()) return false;
    if (!chart_.Create(this, this, classId_, tv::Rect::FromSize(0, 0, width_, height_), true)) return false;
    // The settings can go in only now, since calls to a chart without a window are dropped. The
    // run state is applied here too, because a SetRunMode that came earlier found no display to
    // enable.
    SetUpChart();
    chart_.Show(true);
    chart_.Enable(RunFlag());
    return true;
}

void CSelfHostedChart::DoPropExchange(tv::PropExchange& px) {
    ExchangeBaseProperties(px, 0x10000);
    ClearExchangeBaseFlag();
    SetModifiedFlag();
}

void CSelfHostedChart::PutColour(std::int32_t& field, std::int32_t v, tv::DispId id) {
    // An unchanged colour is not sent again, but the component is marked modified either way.
    // While there is no display the call has no effect and the field alone keeps the colour.
    if (v != field) {
        field = v;
        chart_.Call(id, {v});
    }
    SetModifiedFlag();
}

void CSelfHostedChart::OnSize(int type, int cx, int cy) {
    CJovBasicOle::OnSize(type, cx, cy);
    // Nothing is made here: a display created later takes width_ and height_ in EnsureChart.
    if (chart_.Exists()) chart_.Call(PlaceMethod(), {0, 0, cx, cy});
}

void CSelfHostedChart::SetRunMode(bool run) {
    CJovBasicOle::SetRunMode(run);
    chart_.Enable(run);
}

void CSelfHostedChart::OnClose() {
    // The child display is closed before the base closes the component that is its parent and
    // site.
    chart_.Close();
    CJovBasicOle::OnClose();
}

}  // namespace jov::charts
