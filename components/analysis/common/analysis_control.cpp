// The shared analysis control: the unit's parameter block, the channel positions, the run and the blocks passed to the
// links.
#include "components/analysis/common/analysis_control.h"
#include "components/channels/common/float_buffer.h"
#include "components/channels/common/poll_list.h"
#include "platform/files/folders.h"
#include "platform/files/paths.h"
#include "platform/window/questions.h"

#include <algorithm>
#include <cmath>

namespace jov::analysis {

namespace ch = jov::channels;

// Drives one unit program from a component, with the shared steps steered by the kind row.
// OnCreate attaches the unit and requests the host buffers; a run start connects the unit and has
// the member write its whole block through WriteAll. A result event then reaches OnResultReady,
// from which ReadBlock and SendSection carry the floats to the links. Channel and record inputs
// write single parameters in between, each under its own MayWrite condition. The kind row and the
// unit are held by reference, so both must stay valid as long as the control uses them.
CAnalysisCtrl::CAnalysisCtrl(const AnalysisKind& kind, AnalysisUnit& unit, std::int32_t recordPin)
    : kind_(kind), unit_(unit), recordPin_(recordPin), readArea_(kind.readArea, 0.0f), buffers_(kind.buffers) {
    EnableConnectToServer();
}

void CAnalysisCtrl::OnCreate() {
    // Kept because Alive tests this saved handle after a send, when the window may already be
    // gone.
    own_ = Handle();
    SetNumberedCaption(QString::fromUtf8(kind_.caption));
    AddPins();
    if (kind_.serverControl) ch::CreateServerControl(*this, server_, this, this, 1000);
    unit_.SetUnitName(QString::fromUtf8(kind_.unitName));
    unit_.SetParent(this, this);
    for (tv::ArrayView& buffer : buffers_)
        buffer = ch::RequestFloatBuffer(*this, kind_.bufferCapacity);
    if (kind_.queue != 0) Setqueue(kind_.queue);
    if (kind_.serverControl) ch::RegisterForPolls(Handle());
}

void CAnalysisCtrl::OnClose() {
    // Undoes what OnCreate set up for the server control, before the base closes.
    if (kind_.serverControl) {
        if (server_.HasWindow()) server_.Disconnect();
        ch::UnregisterFromPolls(Handle());
    }
    CJovBasicOle::OnClose();
}

bool CAnalysisCtrl::MayWrite(WriteWhen when) const {
    switch (when) {
        case WriteWhen::Running:
            return RunFlag();
        case WriteWhen::UnitWindow:
            return unit_.HasWindow();
        case WriteWhen::RunningWithUnitWindow:
            return RunFlag() && unit_.HasWindow();
    }
    return false;
}

void CAnalysisCtrl::SetRunMode(bool run) {
    CJovBasicOle::SetRunMode(run);
    if (!run) {
        unit_.Connect(0);
        return;
    }
    StartUnit();
}

void CAnalysisCtrl::StartUnit() {
    // Any answer but 1 ends the start with no parameter written and the unit window left as it is.
    if (unit_.Connect(1) != 1) return;
    BeforeBlock();
    WriteAll();
    AfterBlock();
    if (kind_.hideUnitWindow) unit_.ShowUnitWindow(0);
}

void CAnalysisCtrl::OnChildEvent(tv::Control& child, tv::DispId event, std::span<tv::Variant> args) {
    if (unit_.IsMine(child)) {
        if (event == tv::CDUnit::kResultReady) OnResultReady();
        // A lost program is started again with the whole block, as at a run start.
        if (event == tv::CDUnit::kProgramLost && RunFlag()) StartUnit();
        // Events of the unit end here, even those neither test names; the base gets only the
        // events of other children.
        return;
    }
    CJovBasicOle::OnChildEvent(child, event, args);
}

tv::LResult CAnalysisCtrl::WindowProc(tv::Message message, tv::WParam wParam, tv::LParam lParam) {
    if (message == jov::message::kServiceMode && kind_.serviceMode) {
        unit_.ShowUnitWindow(static_cast<std::int16_t>(wParam));
        return 0;
    }
    if (message == ch::kServerPoll && kind_.serverControl) {
        // A poll meant for another handle is still answered with 0 and does not reach the base.
        if (!ch::IsPollFor(wParam, Handle())) return 0;
        const auto count = static_cast<std::int32_t>(Channels().size());
        if (count == 0 && kind_.pollFirstWhenEmpty && server_.HasWindow()) server_.KeepChannelInUse(0);
        // HasWindow is asked before each channel, so the loop ends as soon as the server control's
        // window is gone. With three channels it keeps 0, 1 and 2 in use.
        for (std::int32_t i = 0; i < count && server_.HasWindow(); ++i)
            server_.KeepChannelInUse(i);
        return 0;
    }
    return CJovBasicOle::WindowProc(message, wParam, lParam);
}

void CAnalysisCtrl::ChannelInput(const tv::Arrival& in, std::int32_t& position, QString* name, std::int32_t parameter) {
    const std::vector<ch::ParsedChannel> parsed = ch::ParseChannelText(in.label, Channels());
    if (parsed.empty()) {
        if (name != nullptr) name->clear();
        return;
    }
    // The loop does not stop at the first match: if the id stands at positions 2 and 5, 2 is
    // written, then 5, and 5 stays stored. An id not in the list leaves position and name as they
    // were.
    for (std::size_t i = 0; i < Channels().size(); ++i) {
        const jov::ChannelRecord& c = Channels()[i];
        if (c.id != parsed.front().id) continue;
        position = static_cast<std::int32_t>(i);
        if (name != nullptr) *name = c.name;
        // Only the write is conditional; the position is stored even when the unit may not be
        // written yet.
        if (MayWrite(kind_.channelWrite)) unit_.Write(parameter, position);
    }
}

QString AskResultPath(tv::WindowHandle owner, const QString& fileName, const char* offered) {
    return AskResultPathFor(owner, tv::MakeResultFilePath(fileName), offered);
}

QString AskResultPathFor(tv::WindowHandle owner, QString path, const char* offered) {
    if (path.isEmpty()) {
        tv::FileQuestion question;
        question.fileName = QString::fromUtf8(offered);
        question.filter = QStringLiteral("Файл результатов (*.dtu);;Все файлы (*.*)");
        question.defaultSuffix = QStringLiteral("dtu");
        // A cancelled dialog gives no value, which becomes an empty path; the folder step is then
        // skipped.
        path = tv::Questions::Current().SaveFile(owner, question).value_or(QString());
    }
    if (!path.isEmpty() && !tv::FileExists(path)) tv::EnsureFileFolder(path);
    return path;
}

void CAnalysisCtrl::RefreshData(const tv::Arrival& in) {
    if (in.pin == recordPin_) RecordInput(in);
    CJovBasicOle::RefreshData(in);
}

void CAnalysisCtrl::RecordInput(const tv::Arrival& in) {
    if (!RunFlag() || !Nonzero(in)) return;
    const QString path = AskResultPath(Handle(), fileName_, kind_.resultFile);
    // The conditions are tested after the dialog, so a run that ended while the user was choosing
    // is noticed. Writable is asked here because SetTextParam does not pass through
    // AnalysisUnit::Write, which has that test built in.
    if (MayWrite(kind_.recordWrite) && unit_.Writable()) unit_.SetTextParam(kind_.recordTextIndex, path, 0.0);
}

// The returned span looks into readArea_, so its values last only until the next ReadBlock. When
// the unit has no block, the caller's kind is left untouched.
std::optional<std::span<const float>> CAnalysisCtrl::ReadBlock(std::int32_t* kind) {
    std::int32_t count = 0, k = 0;
    if (unit_.ReadResult(count, std::span<float>(readArea_), k) != 0) return std::nullopt;
    if (kind != nullptr) *kind = k;
    // The reported count is not taken as it is: with a read area of 1024 floats, 1500 becomes 1024
    // and -1 becomes 0.
    const auto n = std::clamp<std::size_t>(static_cast<std::size_t>(std::max(count, 0)), 0, readArea_.size());
    return std::span<const float>(readArea_).first(n);
}

// An empty piece holds no place: "A;;B" gives two labels, and entry 2 is B.
QStringList SplitLabels(const QString& help) {
    QStringList labels;
    for (const QString& piece : help.split(u';'))
        if (!piece.isEmpty()) labels.push_back(piece);
    return labels;
}

// Entries count from 1, so with "A;B" entry 2 gives B, while 0 and 3 both give "A;B".
QString LabelAt(const QStringList& labels, std::size_t entry, const QString& help) {
    return entry >= 1 && static_cast<qsizetype>(entry) <= labels.size() ? labels[static_cast<qsizetype>(entry - 1)]
                                                                        : help;
}

// A float 0.3 becomes 1, but an integer 5 or -1 passes unchanged, so callers that need 0 or 1 must
// reduce it themselves.
std::int32_t FlagOf(const tv::Arrival& in) {
    return jov::kind::IsFloat(in.kind) ? (in.AsFloat() != 0.0f ? 1 : 0) : in.AsInt();
}

bool Nonzero(const tv::Arrival& in) {
    return jov::kind::IsFloat(in.kind) ? in.AsFloat() != 0.0f : in.AsInt() != 0;
}

void CAnalysisCtrl::SplitLabels() {
    // The qualifier is needed: inside the class the plain name finds this member, which takes no
    // argument.
    labels_ = analysis::SplitLabels(HelpString());
}

QString CAnalysisCtrl::Label(std::size_t entry) const {
    return LabelAt(labels_, entry, HelpString());
}

void CAnalysisCtrl::SendSection(std::int32_t pin, std::size_t buffer, std::span<const float> values,
                                const QString& label) {
    if (buffer >= buffers_.size() || !Alive()) return;
    tv::ArrayView& view = buffers_[buffer];
    // The smallest of the three sizes protects both source and target. Floats beyond n keep their
    // earlier contents, so the receiver must go by the count sent.
    const std::size_t n = std::min({values.size(), kind_.bufferCapacity, view.Count()});
    std::copy_n(values.begin(), n, view.WritableFloats().begin());
    SendArray(pin, label, view, static_cast<std::int32_t>(n), jov::kind::kFloatArray);
}

QStringList CAnalysisCtrl::FrequencyRanges(bool halves) {
    const double f = server_.GetChannelFrequency(0);
    QStringList texts;
    // For a rate of 48000 the halves give 24000.000, 2400.000, 240.000, 24.000 and 2.400; without
    // them the texts run from 48000.000 to 4.800.
    double divisor = halves ? 2 : 1;
    for (int i = 0; i < 5; ++i, divisor *= 10)
        texts.push_back(QString::asprintf("%.3f", f / divisor));
    return texts;
}

}  // namespace jov::analysis
