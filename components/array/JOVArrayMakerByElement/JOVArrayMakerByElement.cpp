// Builds a float array one element at a time: each number carries its element index in its label, and the whole
// array is sent at once. In the aligned mode, time-stamped element records from several sources, tagged the same
// way, are gathered into one record of the common time and all values.
#include "components/array/common/array_component.h"
#include "components/scalar/common/input_aligner.h"
#include "platform/files/numbers.h"

#include <algorithm>
#include <bit>
#include <optional>

// Assembles an array in one host buffer and also gathers timed records into sets, as two separate
// paths. Plain floats come through RefreshData, which changes one element and sends the first
// size_ floats. Element records come through RefreshDataU to Align, which sends a set when the
// aligner releases one and leaves the buffer alone. Both paths depend on size_, so SetSize passes
// a new size on to an existing aligner, and the reset input clears both.
class CJOVArrayMakerByElementCtrl final : public jov::array::CArrayComponent {
public:
    static void Describe(tv::Members<CJOVArrayMakerByElementCtrl>& m) {
        m.Property(1, "Size", "Число элементов формируемого массива", &CJOVArrayMakerByElementCtrl::GetSize,
                   &CJOVArrayMakerByElementCtrl::SetSize);
    }

    std::int32_t GetSize() const { return size_; }
    void SetSize(std::int32_t size) {
        // A negative size becomes 0, and at 0 RefreshData ignores the numbers at the value pin.
        size_ = std::clamp(size, 0, jov::kArrayCapacity);
        // Before the first element record there is no aligner to tell; Align hands it the current
        // size when it creates it.
        if (aligner_) {
            released_.values.resize(static_cast<std::size_t>(size_));
            aligner_->SetInputCount(static_cast<std::uint32_t>(size_));
        }
        SetModifiedFlag();
    }

private:
    using Aligner = jov::scalar::CInputAligner<jov::scalar::TimedItem>;
    enum Pin { kValue = 1, kReset, kOutput };

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Формировщик массивов (поэлементно)"));
        AddPin(jov::Input(kValue, jov::PinType::IN_SIGNAL, "Yn", "Значение для массива")
                   .Kind(jov::kind::kFloat)
                   .At(1.0f / 3)
                   .Flags(false, false));
        AddPin(jov::Input(kReset, jov::PinType::IN_BOOL, "Сброс", "Сброс массива")
                   .Kind(jov::kind::kInteger)
                   .At(2.0f / 3)
                   .Flags(false, false));
        AddPin(jov::Output(kOutput, jov::PinType::OUT_PARRAY, "{ Y }", "Сформированный массив")
                   .Kind(jov::kind::kFloatArray));
        AddPropertyManagerPin();
        buffer_ = RequestFloatBuffer();
        // Replaces the initial 0, with which no number would be accepted, by the full capacity.
        size_ = jov::kArrayCapacity;
    }

    // A run start begins with an empty array, without sending it.
    void SetRunMode(bool run) override {
        CArrayComponent::SetRunMode(run);
        if (run) Zero();
    }

    void RefreshData(const tv::Arrival& in) override {
        // Only a float counts here; an integer at the value pin changes nothing and just goes on
        // to the base.
        if (in.pin == kValue && size_ > 0 && in.kind == jov::kind::kFloat) {
            const std::int32_t index = tv::LeadingInteger(in.label);
            const std::span<float> elements = buffer_.WritableFloats();
            // Indices start at 0: with size 8 the labels 0 to 7 are accepted, and 8 is dropped
            // without a send. The second bound covers a buffer shorter than size_.
            if (index >= 0 && index < size_ && static_cast<std::size_t>(index) < elements.size()) {
                elements[static_cast<std::size_t>(index)] = in.AsFloat();
                // Sent after each accepted element, so filling 8 elements one by one gives 8
                // sends, the early ones still holding zeros or older values.
                SendFloats(kOutput, buffer_, static_cast<std::size_t>(size_));
            }
        } else if (in.pin == kReset && in.kind == jov::kind::kInteger && in.AsInt() == 1) {
            // Only the integer 1 resets. Unlike at a run start, the zeroed array is sent on.
            Zero();
            SendFloats(kOutput, buffer_, static_cast<std::size_t>(size_));
            // Drops records still being gathered, so they cannot join those that arrive after the
            // reset.
            if (aligner_) aligner_->Clear();
        }
        CArrayComponent::RefreshData(in);
    }

    void RefreshDataU(const tv::TypedArrival& in) override {
        if (in.pin == kValue && in.value != nullptr && in.value->kind == jov::kind::kElementRecord) Align(in);
        CArrayComponent::RefreshDataU(in);
    }

    void Align(const tv::TypedArrival& in) {
        if (!aligner_) {
            aligner_.emplace(10);
            aligner_->SetInputCount(static_cast<std::uint32_t>(size_));
        }
        const tv::TypedValue& record = *in.value;
        const float* value = std::get_if<float>(&record.payload);
        // A record whose payload is not a single float still takes part, with the value 0.
        const jov::scalar::TimedItem item{record.Double(), static_cast<std::uint32_t>(record.aux),
                                          value != nullptr ? *value : 0.0f};
        // Collect is asked only after Add has accepted the item; if either says no, nothing is
        // sent and the next record tries again.
        if (!aligner_->Add(tv::LeadingInteger(in.label), item) || !aligner_->Collect(released_)) return;
        outgoing_.kind = jov::kind::kAlignedSet;
        outgoing_.aux = static_cast<std::int32_t>(released_.flags);
        outgoing_.SetDouble(released_.time);
        outgoing_.payload = released_.values;
        SendTypedValue(kOutput, HelpString(), &outgoing_);
    }

    void Zero() {
        // Clears the whole buffer, not just size_ elements: if the size grows from 4 to 8 after a
        // reset, elements 4 to 7 are zeros and not old values.
        const std::span<float> elements = buffer_.WritableFloats();
        std::fill(elements.begin(), elements.end(), 0.0f);
    }

    std::int32_t size_ = 0;
    tv::ArrayView buffer_;
    // The time starts as the bit pattern of -1.0, since the field holds raw 64 bits; Align sets
    // kind, flags, time and payload before each send.
    tv::TypedValue outgoing_{.kind = -1, .aux = 0, .value = std::bit_cast<std::uint64_t>(-1.0)};
    jov::scalar::TimedSet released_;
    std::optional<Aligner> aligner_;
};

JOV_COMPONENT(CJOVArrayMakerByElementCtrl, {.progId = "JOV.ArrayMakerByElement.1",
                                            .name = "Формировщик массивов",
                                            .group = jov::Group::Array,
                                            .icon = "[i]←",
                                            .help = "Массив, собираемый по элементам, индекс которых задан меткой"})
