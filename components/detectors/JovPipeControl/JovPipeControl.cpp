// The pipeline control: the front end of the suite's pipe-strain unit. It forwards the stations' event results and
// the region's hypocentre to the unit as numbered parameters, passes the user's settings, and turns the unit's result
// blocks into arrays along the pipeline's mileage (the sections' stress, three limits and an envelope), a progress
// value, a status text and the end of each calculation.
#include "base/component.h"
#include "base/host_buffer.h"
#include "components/channels/common/unit_block_client.h"
#include "components/detectors/common/seismo/false_event.h"
#include "components/detectors/common/seismo/network_structures.h"
#include "components/structures/common/structure_tools.h"
#include "platform/files/debug_output.h"
#include "platform/files/numbers.h"
#include "suite/clients/unit.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <optional>

namespace {

namespace seismo = jov::detectors::seismo;
namespace schema = jov::configuration::schema;

constexpr int kUnitControlId = 1000;
// Both the element count asked of the host for each output buffer and an upper bound on what
// TakeBlock copies into one.
constexpr std::size_t kCapacity = 500'000;
constexpr auto kProgram = "PipeStrain";
// The position in this array is the number the unit receives as kAlgorithmParam: 0 for the first
// text, 1 for the second. The texts themselves are what the property holds and what is saved, so
// neither the order nor the spelling can change freely.
constexpr std::array<const char*, 2> kAlgorithms = {"Амплитудный", "Векторный"};

// Unit parameters.
enum Param : std::int32_t {
    kLatitude = 1,
    kLongitude,
    kAltitude,
    // Takes three numbers, 4 to 6, because OnStation sends value j as kPeakAccel + j. That is why
    // the next name is set to 7 by hand.
    kPeakAccel,
    // Also three numbers, 7 to 9, filled the same way; kIntensity therefore starts at 10.
    kMainPeriod = 7,
    kIntensity = 10,
    kDistance,
    kMagnitude,
    kVelocityP,
    kShortName,
    kMileage,
    kHypoLatitude = 21,
    kHypoLongitude,
    kHypoDepth,
    kHypoMagnitude,
    kClearData = 100,
    kCalculate = 200,
    kSaveProtocol = 300,
    kShowProtocol,
    kAlgorithmParam,
    kWaitTime = 1000
};

// Result blocks: type and kind.
constexpr std::int32_t kTextBlock = 2, kIntBlock = 3, kProgressBlock = 4, kFloatBlock = 7;
// Kinds are compared together with the block's type, so the 7 here does not clash with
// kFloatBlock, which is a type.
constexpr std::int32_t kEndKind = 5, kProgressKind = 6, kStatusKind = 7;

// Finds the algorithm's number by exact comparison, case included. Any other text, the empty one
// too, gives -1, which SelectAlgorithm takes as "keep the present number".
int AlgorithmOf(const QString& text) {
    for (std::size_t i = 0; i < kAlgorithms.size(); ++i)
        if (text == QString::fromUtf8(kAlgorithms[i])) return static_cast<int>(i);
    return -1;
}

// A copy of an incoming structure in a blank one of the expected type and size, or nothing when it does not fit.
std::optional<std::vector<std::uint8_t>> CopyAs(const tv::TypedArrival& in, std::uint16_t id, std::uint32_t size) {
    // Covers two cases at once: an arrival without a value, and a value whose payload is something
    // other than a block.
    const auto* block = in.value ? std::get_if<tv::Block>(&in.value->payload) : nullptr;
    if (block == nullptr) return std::nullopt;
    return seismo::CopyStructureAs(block->Bytes(), id, size);
}

}  // namespace

// Inputs arrive through RefreshData (plain values) and RefreshDataU (structures) and leave at once
// as unit parameters. Results come back by event: OnChildEvent reads the pending block and
// TakeBlock sends it to the pin that suits its type and kind. Station results only gather in the
// unit; it is the region result that asks for a calculation, and the block that ends the
// calculation has the gathered data cleared.
class CJovPipeControlCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJovPipeControlCtrl>& m) {
        using C = CJovPipeControlCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "SaveProtocol", "Сохранять результаты расчёта на диск", &C::GetSaveProtocol, &C::SetSaveProtocol);
        m.Property(2, "ShowProtocol", "Показать результаты расчёта после сохранения", &C::GetShowProtocol,
                   &C::SetShowProtocol);
        // Unlike the two flags above, a new algorithm is only stored when set; the unit hears of
        // it at the next start of a run, in SetRunMode.
        m.Property(3, "Algorithm", "Алгоритм расчёта: Амплитудный; Векторный;", &C::GetAlgorithm, &C::SetAlgorithm);
    }

private:
    // Counting on from 1 brings kSeismo to 11, and kEpicentre is fixed at 12. Since links depend
    // on these numbers, a new pin belongs at the end, as kEnvelopeOut (14) does.
    enum Pin {
        kWait = 1,
        kMileageOut,
        kStressOut,
        kLimit1Out,
        kLimit2Out,
        kLimit3Out,
        kCalcOut,
        kProgressOut,
        kStatusOut,
        kShow,
        kSeismo,
        kEpicentre = 12,
        kClear,
        kEnvelopeOut
    };
    // The output buffers in the order they are asked of the host, and the unit's kind for each.
    enum Buffer { kMileageBuffer, kStressBuffer, kEnvelopeBuffer, kLimit1Buffer, kLimit2Buffer, kLimit3Buffer };
    // Ties one kind of float block to the buffer it is copied into and the pin that announces it.
    struct Output {
        std::int32_t kind;
        Buffer buffer;
        Pin pin;
    };
    // Searched by kind, as the kinds have a gap and the buffers follow another order. A block of
    // kind 2, for example, goes into buffers_[3] and out on pin 4.
    static constexpr std::array<Output, 6> kOutputs = {{{0, kMileageBuffer, kMileageOut},
                                                        {1, kStressBuffer, kStressOut},
                                                        {2, kLimit1Buffer, kLimit1Out},
                                                        {3, kLimit2Buffer, kLimit2Out},
                                                        {4, kLimit3Buffer, kLimit3Out},
                                                        {8, kEnvelopeBuffer, kEnvelopeOut}}};

    // --- Properties -------------------------------------------------------------------------------------------

    bool GetSaveProtocol() const { return saveProtocol_; }
    void SetSaveProtocol(tv::VBool v) {
        // True may come as 1 or as -1; every other raw value counts as false. SendFlag uses the
        // same test, so the stored flag and the one the unit gets agree.
        saveProtocol_ = v.raw == 1 || v.raw == -1;
        SendFlag(kSaveProtocol, v);
    }
    bool GetShowProtocol() const { return showProtocol_; }
    void SetShowProtocol(tv::VBool v) {
        showProtocol_ = v.raw == 1 || v.raw == -1;
        SendFlag(kShowProtocol, v);
    }
    // The unit takes 1 only for a value of 1; true as -1 counts as 1 too, as the property grid gives it.
    void SendFlag(Param p, tv::VBool v) {
        // With no unit the flag is only stored; SetRunMode sends it again at each start.
        if (unit_ != nullptr) unit_->SetIntParam(p, v.raw == 1 || v.raw == -1 ? 1 : 0);
    }
    QString GetAlgorithm() const { return algorithmText_; }
    void SetAlgorithm(const QString& text) {
        // The text is kept as given even when it names no known algorithm; algorithm_ then stays
        // at its previous number.
        algorithmText_ = text;
        SelectAlgorithm();
    }
    void SelectAlgorithm() {
        if (const int a = AlgorithmOf(algorithmText_); a >= 0) algorithm_ = a;
    }

    // --- Creation, persistence, run ---------------------------------------------------------------------------

    void OnCreate() override {
        const QString title = QStringLiteral("Контроль трубных секций");
        SetNumberedCaption(title);
        using T = jov::PinType;
        const auto left = jov::PinSide::Left, right = jov::PinSide::Right;
        const auto in = [this, left](Pin n, T type, std::int32_t kind, const char* name, const char* text, float y) {
            AddPin(n, QString::fromUtf8(name), QString::fromUtf8(text), 0, y, left, type, kind, false, false);
        };
        const auto out = [this, right](Pin n, T type, std::int32_t kind, const char* name, const char* text, float y) {
            AddPin(n, QString::fromUtf8(name), QString::fromUtf8(text), 1, y, right, type, kind, true, true);
        };
        const std::int32_t floats = jov::kind::kFloatArray;
        in(kWait, T::IN_SIGNAL, 1, "Wait time", "Время ожидания очередного события", 1.0f / 6);
        out(kMileageOut, T::OUT_PARRAY, floats, "Mileage", "Данные по километражу трубопровода", 0.1f);
        out(kStressOut, T::OUT_PARRAY, floats, "NDS", "Массив напряжённсти трубных секций", 0.2f);
        out(kLimit1Out, T::OUT_PARRAY, floats, "Limit 1", "Массив предела пластических деформаций", 0.4f);
        out(kLimit2Out, T::OUT_PARRAY, floats, "Limit 2", "Массив предела текучести", 0.5f);
        out(kLimit3Out, T::OUT_PARRAY, floats, "Limit 3", "Массив предела необратимых деформаций", 0.6f);
        out(kCalcOut, T::OUT_BOOL, 0, "Calc", "Окончание расчётов НДС", 0.7f);
        out(kProgressOut, T::OUT_SIGNAL, 1, "Progress", "Прогресс расчёта данных в процентах", 0.8f);
        out(kStatusOut, T::OUT_STRING, 4, "Status", "Текущий этап работы программы", 0.9f);
        in(kShow, T::IN_BOOL, 0, "Show", "Показать окно программы", 1.0f / 3);
        // The property-manager pin takes number 11, and so does the structure input after it: stored projects link
        // them by number and type.
        AddPropertyManagerPin();
        in(kSeismo, T::IN_STRUCTURE, 1, "Seismo data", "Данные от сейсмостанций", 0.5f);
        in(kEpicentre, T::IN_STRUCTURE, 1, "Epicenter", "Данные об эпицентре", 2.0f / 3);
        in(kClear, T::IN_BOOL, 0, "Clear", "Очистить данные сейсмостанций", 5.0f / 6);
        // Added last but drawn third: 0.3 fills the gap left between the stress at 0.2 and the
        // first limit at 0.4.
        out(kEnvelopeOut, T::OUT_PARRAY, floats, "Envelope", "Огибающая графика напряжённости трубных секций", 0.3f);
        // The requests go out in the order of the Buffer enum, which is also how TakeBlock indexes
        // the array.
        for (auto& buffer : buffers_) {
            jov::RequestHostBuffer(*this, jov::event::kGetFloatBuffer, static_cast<std::int32_t>(kCapacity), buffer);
            // A buffer of another element type is dropped, and TakeBlock then skips that one
            // output while the others go on working.
            if (buffer.Kind() != tv::ElementKind::Float) buffer = {};
        }
        auto unit = std::make_unique<tv::CDUnitCln>();
        // The unit is kept only if its creation succeeded. unit_ may thus be null for the
        // control's whole life, and each method that uses it tests for that.
        if (unit->Create(this, this, kUnitControlId, {}, false)) unit_ = std::move(unit);
        // Set once here; TakeBlock later changes only the number and the payload.
        status_.kind = jov::kind::kText;
    }

    void OnClose() override {
        // The unit is stopped and released before the base class closes, while the control it was
        // created with is still whole.
        if (unit_ != nullptr) unit_->Stop();
        unit_.reset();
        CJovBasicOle::OnClose();
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x10000);
        // The first argument is the name the value is stored under and the last is its default,
        // which matches the member's initial value.
        px.Exchange(QStringLiteral("Сохранять результаты расчёта на диск"), saveProtocol_, true);
        px.Exchange(QStringLiteral("Показать результаты расчёта после сохранения"), showProtocol_, true);
        px.Exchange(QStringLiteral("Алгоритм расчёта"), algorithmText_, QString::fromUtf8(kAlgorithms[0]));
        // The number follows the loaded text, so that a saved choice is kept.
        if (px.IsLoading()) SelectAlgorithm();
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    void SetRunMode(bool run) override {
        CJovBasicOle::SetRunMode(run);
        if (unit_ == nullptr) return;
        if (run) {
            // The settings follow Start, and all three are sent at every run, so changes made
            // between runs reach the unit here.
            unit_->Start(QString::fromLatin1(kProgram));
            // Each run begins with the unit's window hidden; the kShow pin can bring it up later.
            unit_->ShowUnitWindow(0);
            unit_->SetIntParam(kSaveProtocol, saveProtocol_ ? 1 : 0);
            unit_->SetIntParam(kShowProtocol, showProtocol_ ? 1 : 0);
            unit_->SetIntParam(kAlgorithmParam, algorithm_);
        } else {
            unit_->Stop();
        }
    }

    // --- Inputs -----------------------------------------------------------------------------------------------

    void RefreshData(const tv::Arrival& in) override {
        // Each branch checks the value's kind as well as the pin. The wait time loses its
        // fraction, so 2.9 is sent as 2. The window pin is obeyed only during a run, and any value
        // but 1 hides the window. Clearing needs exactly 1. The base class gets the arrival in
        // every case.
        if (unit_ != nullptr) {
            if (in.pin == kWait && in.kind == 1)
                unit_->SetIntParam(kWaitTime, tv::TruncateToInt32(in.AsFloat()));
            else if (in.pin == kShow && in.kind == 0 && RunFlag())
                unit_->ShowUnitWindow(in.AsInt() == 1 ? 1 : 0);
            else if (in.pin == kClear && in.kind == 0 && in.AsInt() == 1)
                unit_->SetIntParam(kClearData, 0);
        }
        CJovBasicOle::RefreshData(in);
    }

    void RefreshDataU(const tv::TypedArrival& in) override {
        // The kind has to be tested along with the pin, because number 11 is shared with the
        // property-manager pin.
        const bool structure = in.value != nullptr && in.value->kind == jov::kind::kStructure;
        if (structure && in.pin == kSeismo) {
            // A structure that does not fit is passed over here, yet the base class still receives
            // the arrival.
            if (const auto r = CopyAs(in, seismo::kStationResultId, seismo::kStationResultSize)) OnStation(*r);
        } else if (structure && in.pin == kEpicentre) {
            if (const auto r = CopyAs(in, seismo::kRegionResultId, seismo::kRegionResultSize)) OnRegion(*r);
        }
        CJovBasicOle::RefreshDataU(in);
    }

    // Passes one station's result on field by field, reading each at its byte offset in the copied
    // structure. Nothing is calculated yet.
    void OnStation(const std::vector<std::uint8_t>& r) {
        namespace f = seismo::station_result;
        const auto f32 = [&](std::size_t offset) { return seismo::ReadField<float>(r, offset); };
        const auto f64 = [&](std::size_t offset) { return seismo::ReadField<double>(r, offset); };
        const QString name = seismo::ReadShortNameText(r, f::kShortName);
        // Written before the test for the unit, so arrivals can be traced even when there is none.
        tv::DebugOutput(QString::asprintf("JovPipeControl   %s   m = %f   d = %f", name.toUtf8().constData(),
                                          f32(f::kMagnitude), f32(f::kDistance)));
        if (unit_ == nullptr) return;
        unit_->SetTextParam(kShortName, name);
        unit_->SetDoubleParam(kLatitude, f64(f::kLatitude));
        unit_->SetDoubleParam(kLongitude, f64(f::kLongitude));
        unit_->SetDoubleParam(kAltitude, f64(f::kAltitude));
        // The floats lie 4 bytes apart: j = 2 is read at offset kPeakAccel + 8 and sent as
        // parameter 6.
        for (std::int32_t j = 0; j < 3; ++j)
            unit_->SetFloatParam(kPeakAccel + j, f32(f::kPeakAccel + 4 * static_cast<std::size_t>(j)));
        for (std::int32_t j = 0; j < 3; ++j)
            unit_->SetFloatParam(kMainPeriod + j, f32(f::kMainPeriod + 4 * static_cast<std::size_t>(j)));
        unit_->SetFloatParam(kIntensity, f32(f::kIntensity));
        unit_->SetFloatParam(kDistance, f32(f::kDistance));
        unit_->SetFloatParam(kMagnitude, f32(f::kMagnitude));
        unit_->SetFloatParam(kVelocityP, f32(f::kVelocityP));
        unit_->SetDoubleParam(kMileage, f64(f::kMileage));
    }

    void OnRegion(const std::vector<std::uint8_t>& r) {
        namespace f = seismo::region_result;
        if (unit_ == nullptr) return;
        unit_->SetDoubleParam(kHypoLatitude, seismo::ReadField<double>(r, f::kLatitude));
        unit_->SetDoubleParam(kHypoLongitude, seismo::ReadField<double>(r, f::kLongitude));
        unit_->SetDoubleParam(kHypoDepth, seismo::ReadField<double>(r, f::kDepth));
        unit_->SetFloatParam(kHypoMagnitude, seismo::ReadField<float>(r, f::kMagnitude));
        // Must stay last: it asks for the calculation, which needs the hypocentre sent just above.
        // The number of the parameter is the command, as with kClearData.
        unit_->SetIntParam(kCalculate, 0);
    }

    // --- Result blocks ----------------------------------------------------------------------------------------

    void OnChildEvent(tv::Control& child, tv::DispId event, std::span<tv::Variant> args) override {
        // Events from other children, and the unit's other events, belong to the base class.
        if (unit_ == nullptr || unit_->GetControl() != &child || event != tv::CDUnitCln::kResultReady) {
            CJovBasicOle::OnChildEvent(child, event, args);
            return;
        }
        std::uint32_t bytes = 0;
        // The size must be known before the block can be reserved and read. These calls return 0
        // for success, and a failure at any step drops the event without sending anything.
        if (unit_->GetPendingBlockSize(bytes) != 0) return;
        tv::units::UnitBlockS block;
        if (block.Reserve(bytes) != 0 || unit_->ReadBlock(block) != 0) return;
        TakeBlock(block);
    }

    void TakeBlock(const tv::units::UnitBlockS& block) {
        if (block.type == kFloatBlock) {
            const auto* output =
                std::find_if(kOutputs.begin(), kOutputs.end(), [&](const Output& o) { return o.kind == block.kind; });
            // Float blocks of a kind not in the table, such as 5, are ignored.
            if (output == kOutputs.end()) return;
            const std::optional<std::vector<float>> values = jov::channels::FloatsOf(block);
            const tv::ArrayView& buffer = buffers_[output->buffer];
            if (!values || buffer.IsNull()) return;
            // A block longer than the buffer is cut to it.
            const auto target = buffer.WritableFloats();
            const std::size_t n = std::min({values->size(), target.size(), kCapacity});
            std::copy_n(values->begin(), n, target.begin());
            // The count n goes with the buffer because the buffer is reused: after a shorter
            // block, the elements past n still hold values of an earlier one.
            SendArray(output->pin, HelpString(), buffer, static_cast<std::int32_t>(n), jov::kind::kFloatArray);
        } else if (block.type == kTextBlock && block.kind == kStatusKind) {
            QString text;
            // An unreadable text sends nothing. The length sent below counts the text alone,
            // without the HelpString() put before it.
            if (block.GetText(text) != 0) return;
            // Delivered twice, as plain text and as a typed value, as the status's readers take it.
            SendValue(kStatusOut, HelpString() + text, static_cast<std::int32_t>(text.size()), jov::kind::kText);
            status_.SetDouble(-1.0);
            status_.payload = text;
            SendTypedValue(kStatusOut, HelpString(), &status_);
        } else if (block.type == kProgressBlock && block.kind == kProgressKind) {
            // The block's value is passed on unchanged; a block shorter than four bytes sends
            // nothing.
            if (const auto v = FirstWord<float>(block)) SendValue(kProgressOut, HelpString(), *v);
        } else if (block.type == kIntBlock && block.kind == kEndKind) {
            const auto value = FirstWord<std::int32_t>(block);
            if (!value) return;
            SendValue(kCalcOut, HelpString(), *value, jov::kind::kInteger);
            // Done after the end has been announced and whatever the value was, so that the next
            // event does not start with this one's stations.
            if (unit_ != nullptr) unit_->SetIntParam(kClearData, 0);
        }
    }

    // The first four bytes of a value block, read as T; nothing when the block holds fewer.
    template <class T>
    static std::optional<T> FirstWord(const tv::units::UnitBlockS& block) {
        const std::span<const std::uint8_t> bytes = block.buffer.Bytes();
        // Both the size the block states and the bytes it really holds must reach four. T has to
        // be a four-byte type, since the copy below takes sizeof(T) bytes: a double would read
        // past what was checked.
        if (block.size < 4 || bytes.size() < 4) return std::nullopt;
        T v{};
        // Copied bytewise, as the buffer need not be aligned for T.
        std::memcpy(&v, bytes.data(), sizeof v);
        return v;
    }

    bool saveProtocol_ = true, showProtocol_ = true;
    QString algorithmText_ = QString::fromUtf8(kAlgorithms[0]);
    // Index into kAlgorithms; always a valid one, since SelectAlgorithm refuses negative results.
    int algorithm_ = 0;
    // Indexed by Buffer, not by pin or by the unit's kind.
    std::array<tv::ArrayView, 6> buffers_;
    tv::TypedValue status_;
    std::unique_ptr<tv::CDUnitCln> unit_;
};

JOV_COMPONENT(CJovPipeControlCtrl, {.progId = "JOV.PipeControl.1",
                                    .name = "Контроль трубопровода",
                                    .group = jov::Group::Seismic,
                                    .icon = "≋",
                                    .help = "Оценка напряжённости трубных секций по данным сейсмостанций и эпицентру: "
                                            "массивы по километражу трубопровода, пределы прочности стали, прогресс "
                                            "и состояние расчёта"})
