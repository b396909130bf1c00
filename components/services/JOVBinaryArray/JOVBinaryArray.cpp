// Signal-archive reader: a pulse reads a time slice of one recorded signal on a worker, and the slice goes out as a
// Y array of its values and an X array of the seconds from its start.
#include "base/component.h"
#include "base/host_buffer.h"
#include "components/services/JOVBinaryArray/archive_slice.h"
#include "platform/window/post.h"
#include "platform/window/worker.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace jov::services {

// Settings come from the properties or the input pins and gather in one request, which both paths
// overwrite, so the last one to arrive counts. A nonzero pulse in run mode copies that request and
// hands it to the worker, which fills buffers of its own and posts a message back to the window.
// The window's thread then joins the worker, copies the samples into the host's arrays and sends
// Y, then X. The host's arrays must have been granted before a pulse has any effect.
class CJOVBinaryArrayCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJOVBinaryArrayCtrl>& m) {
        using C = CJOVBinaryArrayCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "Directory", "Папка архива с файлами *.ana и *.anp", &C::GetDirectory, &C::SetDirectory);
        m.Property(2, "Number", "Номер сигнала: файлы sig0001 и далее", &C::GetNumber, &C::SetNumber);
        m.Property(3, "Date", "Дата начала данных, ДД.ММ.ГГГГ", &C::GetDate, &C::SetDate);
        m.Property(4, "Time", "Время начала данных, ЧЧ:ММ:СС", &C::GetTime, &C::SetTime);
        m.Property(5, "Interval", "Интервал забора данных, с", &C::GetInterval, &C::SetInterval);
    }

    QString GetDirectory() const { return request_.directory; }
    void SetDirectory(QString v) { Store(request_.directory, std::move(v)); }
    std::int32_t GetNumber() const { return request_.number; }
    // The signal number can be set only here, as no pin carries it. Zero and negative values
    // become 1, so -3 selects sig0001.
    void SetNumber(std::int32_t v) { Store(request_.number, v > 0 ? v : 1); }
    QString GetDate() const { return request_.date; }
    void SetDate(QString v) { Store(request_.date, std::move(v)); }
    QString GetTime() const { return request_.time; }
    void SetTime(QString v) { Store(request_.time, std::move(v)); }
    float GetInterval() const { return request_.interval; }
    // A negative interval becomes 0, for which ReadArchiveSlice returns neither a count nor a
    // failure text, so a pulse then sends and reports nothing.
    void SetInterval(float v) { Store(request_.interval, v < 0 ? 0.0f : v); }

private:
    // Pin numbers differ from the property numbers in Describe: the interval is pin 4 but property
    // 5. The names count on from 1, so one inserted in the middle renumbers those after it.
    enum Pin { kDirectory = 1, kDate, kTime, kInterval, kPulse, kY, kX };
    static constexpr tv::Message kReadDone = tv::UserMessage(1);

    // One read, with copies of the settings taken at the pulse and storage of its own, so that the host's buffers
    // are written only on the window's thread.
    struct Read {
        SliceRequest request;
        std::vector<float> y, x;
        SliceResult result;
    };

    // Setters go through here so that the change marks the component as modified; values arriving
    // on pins are assigned directly and leave that flag alone.
    template <class T, class V>
    void Store(T& field, V&& value) {
        field = std::forward<V>(value);
        SetModifiedFlag();
    }

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Детерминированный массив из архива"));
        // The five inputs sit at sixths of the side, 1/6 to 5/6, and the two outputs at thirds;
        // another pin means new fractions for its side.
        AddPin(Input(kDirectory, PinType::IN_STRING, "Директория", "Путь к папке, содержащий архив данных *.ana *.anp")
                   .At(1.0f / 6));
        AddPin(Input(kDate, PinType::IN_STRING, "Дата", "Время начала данных в формате ДД.ММ.ГГГГ").At(1.0f / 3));
        AddPin(Input(kTime, PinType::IN_STRING, "Время", "Время начала данных в формате ЧЧ:ММ:СС").At(0.5f));
        AddPin(Input(kInterval, PinType::IN_SIGNAL, "Интервал", "Интервал забора данных, с").At(2.0f / 3));
        AddPin(Input(kPulse, PinType::IN_BOOL, "Импульс", "Импульс для прочтения данных из архива").At(5.0f / 6));
        AddPin(Output(kY, PinType::OUT_PARRAY, "{ Y }", "На выходе массив Y").At(1.0f / 3).Kind(kind::kFloatArray));
        AddPin(Output(kX, PinType::OUT_PARRAY, "{ X }", "На выходе массив X").At(2.0f / 3).Kind(kind::kFloatArray));
        AddPropertyManagerPin();
        RequestHostBuffer(*this, event::kGetFloatBuffer, static_cast<std::int32_t>(kSliceCapacity), y_);
        RequestHostBuffer(*this, event::kGetFloatBuffer, static_cast<std::int32_t>(kSliceCapacity), x_);
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x10000);
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    void RefreshDataU(const tv::TypedArrival& in) override {
        // A missing value or one that is not text leaves the settings as they were, and the base
        // class still gets the arrival.
        const QString* text = in.value != nullptr && in.value->kind == kind::kText ? in.value->Text() : nullptr;
        if (text != nullptr) {
            if (in.pin == kDirectory) request_.directory = *text;
            if (in.pin == kDate) request_.date = *text;
            if (in.pin == kTime) request_.time = *text;
        }
        CJovBasicOle::RefreshDataU(in);
    }

    void RefreshData(const tv::Arrival& in) override {
        // Unlike SetInterval, this keeps a negative value; ReadArchiveSlice turns it away because
        // it takes only intervals above 0.
        if (in.pin == kInterval) request_.interval = in.AsFloat();
        // There is no edge detection: each nonzero arrival counts as a pulse, even without a zero
        // in between.
        if (in.pin == kPulse && in.bits != 0 && RunFlag()) StartRead();
        CJovBasicOle::RefreshData(in);
    }

    // One read at a time: a pulse during a read is refused.
    void StartRead() {
        if (reading_ != nullptr || y_.IsNull() || x_.IsNull()) return;
        auto read = std::make_shared<Read>();
        // Settings that change during the read take effect at the next pulse.
        read->request = request_;
        reading_ = read;
        const tv::WindowHandle window = Handle();
        // The lambda holds the shared read and the window handle but not the component, so the
        // worker never touches its fields.
        worker_.Start([read, window](std::stop_token stop) {
            read->y.resize(kSliceCapacity);
            read->x.resize(kSliceCapacity);
            read->result = ReadArchiveSlice(read->request, read->y, read->x);
            // ReadArchiveSlice does not see the stop token, so a stop waits for the whole read and
            // only suppresses the message.
            if (!stop.stop_requested()) tv::PostMessage(window, kReadDone);
        });
    }

    tv::LResult WindowProc(tv::Message message, tv::WParam wParam, tv::LParam lParam) override {
        if (message == kReadDone) {
            EndRead();
            return 0;
        }
        return CJovBasicOle::WindowProc(message, wParam, lParam);
    }

    void EndRead() {
        // Joining first ensures the worker is done with the read before its results are used.
        worker_.Stop();
        // Cleared before the result is examined, so a failed read also lets the next pulse start.
        const std::shared_ptr<Read> read = std::exchange(reading_, nullptr);
        if (read == nullptr) return;
        // A count of 0 is still a result and sends two arrays of length 0; only an absent count
        // ends here, silently if there is no failure text.
        if (!read->result.count) {
            if (!read->result.failure.isEmpty()) ReportFailure(read->result.failure);
            return;
        }
        const std::span<float> y = y_.WritableFloats(), x = x_.WritableFloats();
        // Bounded by the host's arrays as well as the count. With 1000 samples a second, 0.5 s
        // gives 500 values, and X runs from 0 to 0.499.
        const std::size_t n = std::min({*read->result.count, y.size(), x.size()});
        std::copy_n(read->y.begin(), n, y.begin());
        std::copy_n(read->x.begin(), n, x.begin());
        // Both arrays are filled before either is sent, so X already matches when Y goes out.
        SendArray(kY, HelpString(), y_, static_cast<std::int32_t>(n), kind::kFloatArray);
        SendArray(kX, HelpString(), x_, static_cast<std::int32_t>(n), kind::kFloatArray);
    }

    void OnClose() override {
        worker_.Stop();
        CJovBasicOle::OnClose();
    }

    SliceRequest request_;
    tv::ArrayView y_, x_;
    // Non-null from the accepted pulse until EndRead, which is what makes StartRead refuse
    // another.
    std::shared_ptr<Read> reading_;
    tv::Worker worker_;  // last: a read in progress is stopped and joined before the fields go
};

}  // namespace jov::services

JOV_COMPONENT(jov::services::CJOVBinaryArrayCtrl,
              {.progId = "JOV.BinaryArray.1",
               .name = "Детерминированный массив из архива",
               .group = jov::Group::Service,
               .icon = "⧉",
               .help = "По импульсу читает из архива сигналов отрезок с заданных даты и времени и посылает массивы "
                       "значений Y и времени X",
               .classId = "{EFAD9598-0A21-40A0-B283-69F27AA82728}"})
