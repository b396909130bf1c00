// The array makers' control: each input's element collected in its place and the whole array sent after it.
#include "components/array/common/array_maker.h"

#include "platform/files/numbers.h"
#include "platform/window/clock.h"

#include <algorithm>
#include <bit>

namespace jov::array {

namespace {

// The two overloads let AddCell serve float and text windows with the same code. An index past the
// cells writes nothing.
void Put(const tv::ArrayView& buffer, std::size_t index, float value) {
    const std::span<float> cells = buffer.WritableFloats();
    if (index < cells.size()) cells[index] = value;
}

void Put(const tv::ArrayView& buffer, std::size_t index, const QString& text) {
    buffer.SetString(index, text);
}

// The current time as the date maker stores it: the low 32 bits of the seconds since 1970-01-01 UTC, kept as an
// integer in a float's cell.
float TimeCell() {
    const auto seconds = static_cast<std::uint32_t>(tv::Clock::WallNow().toSecsSinceEpoch());
    // The bits are kept, not the numeric value: a float has 24 significant bits, so present-day
    // seconds converted as a number would be rounded to steps of 128. A receiver has to take the
    // cell's bits as an integer again.
    return std::bit_cast<float>(seconds);
}

std::int32_t Limited(std::int32_t value) {
    // The lower bound of 1 keeps `size_ - 1` and `topLimit_ - 1` from going negative; the upper
    // one keeps them inside a full buffer.
    return std::clamp(value, 1, kArrayCapacity);
}

}  // namespace

void CArrayMakerCtrl::OnCreate() {
    SetNumberedCaption(QString::fromUtf8(spec_.caption));
    switch (spec_.element) {
        case MakerElement::Number:
            AddPin(Input(kInput, PinType::IN_SIGNAL, "Y n", "Новое значения для массива")
                       .At(0.25f)
                       .Kind(kind::kFloat)
                       .Flags(false, false));
            AddPin(Output(kOutput, PinType::OUT_PARRAY, "{ Y }", "Сформированный массив").Kind(kind::kFloatArray));
            break;
        case MakerElement::Text:
            AddPin(Input(kInput, PinType::IN_STRING, "Y n", "Новое значения для массива")
                       .At(0.25f)
                       .Kind(kind::kText)
                       .Flags(false, false));
            AddPin(
                Output(kOutput, PinType::OUT_PARRAY_STRING, "{ Y }", "Сформированный массив").Kind(kind::kStringArray));
            break;
        case MakerElement::Time:
            AddPin(
                Input(kInput, PinType::IN_BOOL, "Импульс", "Импульс для записи текущего значения времени-даты в массив")
                    .At(0.25f)
                    .Kind(kind::kInteger));
            AddPin(Output(kOutput, PinType::OUT_PARRAY, "{ Y }", "Сформированный массив времени-даты")
                       .Kind(kind::kFloatArray));
            break;
    }
    AddPin(Input(kReset, PinType::IN_BOOL, "Сброс", "Сброс массива").Kind(kind::kInteger));
    AddPin(
        Input(kSize, PinType::IN_SIGNAL, "Размер", "Размер массива").At(0.75f).Kind(kind::kFloat).Flags(false, false));
    AddPropertyManagerPin();
    // The date maker takes a float buffer as well, since its times are stored as bits in float
    // cells.
    buffer_ = spec_.element == MakerElement::Text ? RequestStringBuffer() : RequestFloatBuffer();
}

void CArrayMakerCtrl::DoPropExchange(tv::PropExchange& px) {
    ExchangeBaseProperties(px, IsNumber() ? 0x30000 : 0x10000);
    // The date maker doesn't exchange these two, so its mode and size come from the initial
    // values, the setters and the size pin.
    if (spec_.element != MakerElement::Time && LoadedVersion() >= 0x10000 && DefaultVersion() >= 0x10000) {
        px.Exchange(QStringLiteral("Авторазмер массива"), autoSize_, 1);
        px.Exchange(QStringLiteral("Размер статического массива"), size_, 1);
        // A stored size outside the buffer would leave the window without cells.
        size_ = Limited(size_);
    }
    ClearExchangeBaseFlag();
    SetModifiedFlag();
}

void CArrayMakerCtrl::SetArrayAutoSize(std::int32_t flag) {
    autoSize_ = flag;
    // The modes count differently, by `count_` or by `size_`, so a change of mode starts from an
    // empty array. Nothing is sent here.
    Reset();
    SetModifiedFlag();
}

void CArrayMakerCtrl::SetArraySize(std::int32_t size) {
    size_ = Limited(size);
    // The clearing goes by `touched_`, not by the size, so cells beyond a smaller new size are
    // emptied too. The collected elements go even when the size stays the same or the array is
    // growing.
    Reset();
    SetModifiedFlag();
}

void CArrayMakerCtrl::ClearArray() {
    Reset();
}

void CArrayMakerCtrl::SetTopLimit(std::int32_t limit) {
    topLimit_ = Limited(limit);
    SetModifiedFlag();
}

void CArrayMakerCtrl::SetValueToIndex(std::int32_t index, float value) {
    const auto at = static_cast<std::size_t>(std::clamp(index, 0, kArrayCapacity - 1));
    Put(buffer_, at, value);
    // The cell is marked so that the next clearing reaches it. `count_` stays as it is: a growing
    // array of 3 still goes out with 3 elements after a write at index 7.
    Touch(at + 1);
    SendResult();
}

float CArrayMakerCtrl::GetValueFromIndex(std::int32_t index) const {
    return buffer_.FloatAt(static_cast<std::size_t>(std::clamp(index, 0, kArrayCapacity - 1)));
}

void CArrayMakerCtrl::RefreshData(const tv::Arrival& in) {
    switch (in.pin) {
        case kInput:
            if (spec_.element == MakerElement::Number && in.kind == kind::kFloat) AddNumber(in.AsFloat());
            if (spec_.element == MakerElement::Time && in.kind == kind::kInteger && in.AsInt() == 1) {
                const float now = TimeCell();
                // The current time is also the fill, so the first pulse into an empty window of 3
                // sends the same time three times, where the text maker would start with empty
                // texts.
                AddCell(times_, now, now);
            }
            break;
        case kReset:
            if (in.AsInt() == 1) {
                Reset();
                // The number maker tells its receivers that the growing array is empty again.
                if (IsNumber() && autoSize_ != 0) SendResult();
            }
            break;
        case kSize:
            // Each float on this pin empties the array, even one that repeats the current size.
            if (in.kind == kind::kFloat) SetArraySize(tv::TruncateToInt32(in.AsFloat()));
            break;
        default:
            break;
    }
    CArrayComponent::RefreshData(in);
}

void CArrayMakerCtrl::RefreshDataU(const tv::TypedArrival& in) {
    if (spec_.element == MakerElement::Text && in.pin == kInput && in.value != nullptr &&
        in.value->kind == kind::kText) {
        // Texts come in by this typed path; RefreshData leaves the text maker's input pin to the
        // base.
        if (const QString* text = in.value->Text()) AddCell(texts_, *text, QString());
    }
    CArrayComponent::RefreshDataU(in);
}

void CArrayMakerCtrl::SetRunMode(bool run) {
    CArrayComponent::SetRunMode(run);
    if (run) {
        // The date maker starts afresh; the text maker keeps its window, the number maker's is the buffer.
        if (spec_.element == MakerElement::Time) {
            Reset();
        } else {
            // The text maker's `texts_` survives this, and the next text in window mode writes the
            // whole window back into the buffer. The number maker's window is the buffer, so it
            // starts again from zeros.
            ClearBuffer();
        }
    }
    // This happens on stop as well as on run, so a growing array begins again at cell 0.
    count_ = 0;
}

void CArrayMakerCtrl::GetUncertainData(tv::WindowHandle requester, std::int32_t requesterPin, std::int32_t outputPin) {
    if (!IsNumber()) CArrayComponent::GetUncertainData(requester, requesterPin, outputPin);
}

void CArrayMakerCtrl::PostRunFromScada(std::int32_t unused) {
    // The number maker asks no source to resend at run start.
    if (!IsNumber()) CArrayComponent::PostRunFromScada(unused);
}

void CArrayMakerCtrl::AddNumber(float value) {
    const std::span<float> cells = buffer_.WritableFloats();
    // The writes below are unchecked. A full-sized buffer makes them valid, because `topLimit_`
    // and `size_` never exceed kArrayCapacity; a null view is turned away here.
    if (cells.size() < static_cast<std::size_t>(kArrayCapacity)) return;
    if (autoSize_ != 0) {
        // Past the top limit the oldest element drops out.
        if (count_ >= topLimit_) {
            // Copying to the left over the same cells is allowed, as the destination starts before
            // the source. With a limit of 3, {5, 6, 7} and a new 8 become {6, 7, 8}, and the count
            // ends at 3 again.
            std::copy(cells.begin() + 1, cells.begin() + topLimit_, cells.begin());
            count_ = topLimit_ - 1;
        }
        cells[static_cast<std::size_t>(count_++)] = value;
        Touch(static_cast<std::size_t>(count_));
    } else {
        // The window is always full, its unused places being zeros at the front: size 4 with {0,
        // 0, 1, 2} and a new 3 gives {0, 1, 2, 3}. At size 1 nothing is moved and the one cell is
        // overwritten.
        std::copy(cells.begin() + 1, cells.begin() + size_, cells.begin());
        cells[static_cast<std::size_t>(size_ - 1)] = value;
        Touch(static_cast<std::size_t>(size_));
    }
    SendResult();
}

// Growing mode writes one cell straight into the buffer and leaves `window` alone; window mode
// changes `window` first and then copies it out.
template <class Cell>
void CArrayMakerCtrl::AddCell(std::vector<Cell>& window, const Cell& cell, const Cell& fill) {
    if (buffer_.IsNull()) return;
    if (autoSize_ != 0) {
        // A full buffer takes no more: the array stays as it is until a reset.
        if (count_ < kArrayCapacity) {
            Put(buffer_, static_cast<std::size_t>(count_), cell);
            ++count_;
            Touch(static_cast<std::size_t>(count_));
        }
    } else {
        const auto n = static_cast<std::size_t>(size_);
        // An empty window of 3 first becomes three fills; one is dropped and the new cell is
        // appended, giving fill, fill, cell.
        if (window.size() < n) window.resize(n, fill);
        // The oldest element drops out (more of them when the size was loaded smaller under a kept window).
        window.erase(window.begin(), window.begin() + static_cast<std::ptrdiff_t>(window.size() - n + 1));
        window.push_back(cell);
        // Each element has moved by a place, so all n cells are written again.
        for (std::size_t i = 0; i < n; ++i)
            Put(buffer_, i, window[i]);
        Touch(n);
    }
    // A full growing array is sent again too, though the new element was not taken.
    SendResult();
}

void CArrayMakerCtrl::SendResult() {
    const auto count = static_cast<std::size_t>(ResultCount());
    if (spec_.element == MakerElement::Text) {
        SendTexts(kOutput, buffer_, count);
    } else {
        SendFloats(kOutput, buffer_, count);
    }
}

void CArrayMakerCtrl::Reset() {
    // The buffer and the windows are emptied together; a window left behind would bring its old
    // elements back with the next one. Sending the empty array is left to the caller.
    ClearBuffer();
    texts_.clear();
    times_.clear();
    count_ = 0;
}

void CArrayMakerCtrl::ClearBuffer() {
    if (spec_.element == MakerElement::Text) {
        // Only cells that may have been written are cleared, which spares a pass over the whole
        // capacity.
        for (std::size_t i = 0; i < touched_; ++i)
            buffer_.SetString(i, QString());
    } else {
        const std::span<float> cells = buffer_.WritableFloats();
        // SetValueToIndex raises `touched_` even when there is no buffer, so the count is cut to
        // the cells that exist.
        std::fill_n(cells.begin(), std::min(touched_, cells.size()), 0.0f);
    }
    touched_ = 0;
}

}  // namespace jov::array
