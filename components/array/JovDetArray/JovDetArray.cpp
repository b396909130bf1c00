// Deterministic array: on a pulse of 1, makes an X and a Y array and sends them, from a table of rows kept in the
// component, from a file (result file, signal archive or WAV, read on a worker of its own) or from a formula over an
// evenly spaced X.
#include "base/component.h"
#include "components/array/JovDetArray/det_array_sheet.h"
#include "components/array/common/array_component.h"
#include "components/array/common/det_array_math.h"
#include "components/array/common/result_file.h"
#include "components/array/common/wave_file.h"
#include "platform/files/numbers.h"
#include "platform/files/paths.h"
#include "platform/window/post.h"
#include "platform/window/worker.h"
#include "suite/archive/signal_archive.h"

#include <QFileInfo>

#include <array>
#include <cmath>

namespace {

using jov::array::FormType;

// Bounds the table size and the formula count. Every file read also allocates two vectors of this
// many floats, whatever the size of the file.
constexpr std::int32_t kMaxCount = jov::kArrayCapacity;

// The worker's hand-over to the window: a read ended with arrays, or without.
constexpr tv::Message kReadDone = tv::UserMessage(1001);
constexpr tv::Message kReadFailed = tv::UserMessage(1002);

// The position of a text is the number of its FormType: GetFormType indexes with the form and
// SetFormType casts the found index back, so the order here must follow the enum. The match is
// exact, so a caller has to pass "Polynomia" as it is spelled here.
const std::array<QString, 9> kFormTexts{QStringLiteral("Table"),
                                        QStringLiteral("File"),
                                        QStringLiteral("Polynomia"),
                                        QStringLiteral("Exponent"),
                                        QStringLiteral("Octave range"),
                                        QStringLiteral("Semi-octave range"),
                                        QStringLiteral("Third octave range"),
                                        QStringLiteral("Six octave range"),
                                        QStringLiteral("Twelve octave range")};

enum class FileKind { Dtu, Dtn, Archive, Wave, Other };

// Decided once, from the file name alone: the first of the four extensions that occurs in it.
FileKind KindOf(const QString& path) {
    // Folder names are left out of the test. The extension may stand anywhere in the name and the
    // order of the tests decides, so "run.dtn.wav" is taken as Dtn.
    const QString name = QFileInfo(path).fileName();
    if (name.contains(u".dtu")) return FileKind::Dtu;
    if (name.contains(u".dtn")) return FileKind::Dtn;
    if (name.contains(u".ana")) return FileKind::Archive;
    if (name.contains(u".wav")) return FileKind::Wave;
    return FileKind::Other;
}

// One read: what it was asked, and what it made, in storage of its own.
struct FileRead {
    // The first four fields are set on the window's thread before the worker starts. Run fills the
    // others, and EndRead looks at them only after it has stopped the worker, which is why there
    // is no lock.
    QString path;
    FileKind kind = FileKind::Other;
    int column = 1;
    int channel = 1;
    std::vector<float> x, y;
    std::size_t count = 0;
    tv::archive::ArchiveParams params;

    // Runs on the worker. True means that the reader returned a count, even a count of 0; the
    // result selects the message that is posted to the window.
    bool Run() {
        x.assign(static_cast<std::size_t>(kMaxCount), 0.0f);
        y.assign(static_cast<std::size_t>(kMaxCount), 0.0f);
        std::optional<std::size_t> n;
        switch (kind) {
            case FileKind::Archive:
                n = tv::archive::ReadSignalArchive(path, params, x, y);
                break;
            case FileKind::Wave:
                n = jov::array::ReadWaveFile(path, channel, x, y);
                break;
            case FileKind::Dtn:
                n = jov::array::ReadResultFile(path, jov::array::ResultFileKind::Dtn, column, x, y);
                break;
            // A name with none of the four extensions is not refused but read as a Dtu result
            // file.
            case FileKind::Dtu:
            case FileKind::Other:
                n = jov::array::ReadResultFile(path, jov::array::ResultFileKind::Dtu, column, x, y);
                break;
        }
        // A failed read leaves count at 0 as an empty one does, so only the return value tells the
        // two apart.
        count = n.value_or(0);
        return n.has_value();
    }
};

}  // namespace

// The setters only store; arrays go out when a pulse reaches RefreshData, which calls Make. The
// table and the formula are computed and sent within that call. A file takes the longer way:
// StartRead hands a FileRead to the worker, the worker posts a message, and WindowProc passes it
// to EndRead, which copies the result into the buffers. All three ways finish in SendArrays.
class CJovDetArrayCtrl final : public jov::array::CArrayComponent {
public:
    static void Describe(tv::Members<CJovDetArrayCtrl>& m) {
        using C = CJovDetArrayCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "Asqr", "Коэффициент a квадратичной зависимости", &C::GetA, &C::SetA);
        m.Property(2, "Bsqr", "Коэффициент b квадратичной зависимости", &C::GetB, &C::SetB);
        m.Property(3, "Csqr", "Коэффициент c квадратичной зависимости", &C::GetC, &C::SetC);
        m.Property(4, "Kexp", "Коэффициент k экспоненты", &C::GetK, &C::SetK);
        m.Property(5, "FormulaQuantity", "Количество элементов массива по формуле (0..500000)", &C::GetQuantity,
                   &C::SetQuantity);
        m.Property(6, "FormulaStart", "Начальное значение X формулы", &C::GetStart, &C::SetStart);
        m.Property(7, "FormulaFinish", "Конечное значение X формулы", &C::GetFinish, &C::SetFinish);
        m.Property(8, "FileName", "Файл массива: .dtu, .dtn, .ana или .wav", &C::GetFileName, &C::SetFileName);
        m.Property(9, "FormType", "Источник массива: Table, File или одна из формул", &C::GetFormType, &C::SetFormType);
        m.Property(10, "ColNumber", "Номер столбца Y в файле результатов", &C::GetColNumber, &C::SetColNumber);
        m.Property(11, "TableSize", "Количество элементов табличного массива (0..500000)", &C::GetTableSize,
                   &C::SetTableSize);
        m.Property(12, "TableArray", "Строки таблицы: X, табуляция, Y", &C::GetTableArray, &C::SetTableArray);
        m.Property(13, "ReadChannel", "Канал файла WAV: Channel 1 .. Channel 6", &C::GetReadChannel,
                   &C::SetReadChannel);
    }

    float GetA() const { return formula_.a; }
    void SetA(float v) { Store(formula_.a, v); }
    float GetB() const { return formula_.b; }
    void SetB(float v) { Store(formula_.b, v); }
    float GetC() const { return formula_.c; }
    void SetC(float v) { Store(formula_.c, v); }
    float GetK() const { return formula_.k; }
    void SetK(float v) { Store(formula_.k, v); }
    // Exposed as a float though kept as an integer. Nothing is lost, because a float holds every
    // whole number up to 16,777,216 exactly and the count stops at 500,000.
    float GetQuantity() const { return static_cast<float>(formula_.quantity); }
    void SetQuantity(float v) { Store(formula_.quantity, Count(v)); }
    float GetStart() const { return formula_.start; }
    void SetStart(float v) { Store(formula_.start, v); }
    float GetFinish() const { return formula_.finish; }
    void SetFinish(float v) { Store(formula_.finish, v); }
    QString GetFileName() const { return fileName_; }
    // Assigning the name already held does not mark the component as modified, whereas
    // SetColNumber, for example, marks it on every call.
    void SetFileName(QString v) {
        if (v != fileName_) Store(fileName_, std::move(v));
    }
    QString GetFormType() const {
        // The form may come from a stored number, so it is checked before it is used as an index.
        // Anything from 8 up gives the last text, and so does a negative form, which becomes a
        // huge number as size_t.
        const auto i = static_cast<std::size_t>(form_);
        return i < 8 ? kFormTexts[i] : kFormTexts[8];
    }
    // An unknown text changes neither the form nor the modified flag.
    void SetFormType(const QString& text) {
        const auto found = std::find(kFormTexts.begin(), kFormTexts.end(), text);
        if (found != kFormTexts.end()) Store(form_, static_cast<FormType>(found - kFormTexts.begin()));
    }
    std::int32_t GetColNumber() const { return column_; }
    void SetColNumber(std::int32_t v) { Store(column_, v); }
    std::int32_t GetTableSize() const { return tableSize_; }
    void SetTableSize(std::int32_t v) { Store(tableSize_, std::clamp(v, 0, kMaxCount)); }
    QString GetTableArray() const { return tableArray_; }
    void SetTableArray(QString text) {
        Store(tableArray_, std::move(text));
        // While the table is the source, new rows count from the next pulse on. Under another form
        // the text waits until SetRunMode parses it. The field is parsed and not the argument,
        // which has been moved from.
        if (form_ == FormType::Table) rows_ = jov::array::ParseTableText(tableArray_);
    }
    QString GetReadChannel() const {
        return channel_ >= 1 && channel_ <= 6 ? QStringLiteral("Channel %1").arg(channel_) : QString();
    }
    void SetReadChannel(const QString& text) {
        // A text other than "Channel 1" to "Channel 6" leaves the channel as it was, so channel_
        // stays within 1..6.
        for (int c = 1; c <= 6; ++c)
            if (text == QStringLiteral("Channel %1").arg(c)) Store(channel_, c);
    }

private:
    // The numbers run from 1 to 4 and identify the pins throughout: OnCreate registers them,
    // RefreshData compares the arriving pin with kPulse, and the sends name their output by them.
    enum Pin { kPulse = 1, kY, kX, kReading };

    // The shared ending of the setters. Forwarding lets a QString be moved into its field instead
    // of copied.
    template <class T, class V>
    void Store(T& field, V&& value) {
        field = std::forward<V>(value);
        SetModifiedFlag();
    }
    // The setter's count: the fraction dropped, held to 0..500,000.
    static std::int32_t Count(float v) { return std::clamp(tv::TruncateToInt32Saturated(v), 0, kMaxCount); }

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Детерминированный массив"));
        AddPin(jov::Input(kPulse, jov::PinType::IN_BOOL, "Синхро", "На вход подается импульс"));
        AddPin(jov::Output(kY, jov::PinType::OUT_PARRAY, "{ Y }", "На выходе массив Y")
                   .At(0.25f)
                   .Kind(jov::kind::kFloatArray));
        AddPin(jov::Output(kX, jov::PinType::OUT_PARRAY, "{ X }", "На выходе массив X")
                   .At(0.5f)
                   .Kind(jov::kind::kFloatArray));
        AddPin(jov::Output(kReading, jov::PinType::OUT_BOOL, "Синхро",
                           "1 - производится чтение данных, 0 - режим ожидания")
                   .At(0.75f)
                   .Kind(jov::kind::kInteger));
        AddPropertyManagerPin();
        // The two buffers are requested once and refilled for every send, so the arrays of one
        // pulse overwrite those of the pulse before.
        y_ = RequestFloatBuffer();
        x_ = RequestFloatBuffer();
    }

    // The quoted names are the keys under which the values are stored; renaming one cuts the link
    // to states saved under the old name. The field initialisers matter too, as a field that the
    // version tests skip keeps its present value.
    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30000);
        if (LoadedVersion() >= 0x10000 && DefaultVersion() >= 0x10000) {
            px.Exchange(QStringLiteral("Массив из таблицы"), tableArray_, QString());
            px.Exchange(QStringLiteral("Имя файла"), fileName_, QString());
            // The enum passes through an integer that the exchange can fill, and is cast back
            // afterwards. When nothing is stored the default 0 selects the table.
            std::int32_t form = static_cast<std::int32_t>(form_);
            px.Exchange(QStringLiteral("Тип задания массива"), form, 0);
            form_ = static_cast<FormType>(form);
            px.Exchange(QStringLiteral("Количество элементов в табличном массиве"), tableSize_, 0);
            // A stored state can hold any number. ShowSettings sizes a vector by this field, and a
            // negative size would turn into a huge one in the cast to size_t.
            tableSize_ = std::clamp(tableSize_, 0, kMaxCount);
            px.Exchange(QStringLiteral("Количество элементов в массиве по формуле"), formula_.quantity, 0);
            formula_.quantity = std::clamp(formula_.quantity, 0, kMaxCount);
            px.Exchange(QStringLiteral("Начальное значение расчета массива по формуле"), formula_.start, 0.0f);
            px.Exchange(QStringLiteral("Конечное значение расчета массива по формуле"), formula_.finish, 0.0f);
            px.Exchange(QStringLiteral("Значение коэффициента a при квадратичной зависимости"), formula_.a, 0.0f);
            px.Exchange(QStringLiteral("Значение коэффициента b при квадратичной зависимости"), formula_.b, 0.0f);
            px.Exchange(QStringLiteral("Значение коэффициента c при квадратичной зависимости"), formula_.c, 0.0f);
        }
        // Stored states of version 0x10000 have no column; it then stays at 0.
        if (LoadedVersion() > 0x10000 && DefaultVersion() > 0x10000)
            px.Exchange(QStringLiteral("Номер столбца массива из файла"), column_, 1);
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    // Only the value 1 on the pulse pin makes arrays. The base class receives every arrival, this
    // one included, after the arrays have been made or the read has been started.
    void RefreshData(const tv::Arrival& in) override {
        if (in.pin == kPulse && in.bits == 1) Make();
        CJovBasicOle::RefreshData(in);
    }

    void SetRunMode(bool run) override {
        CArrayComponent::SetRunMode(run);
        // The exchange restores the text of the table but not its rows, so they are parsed here
        // before the first pulse of a run.
        if (run) rows_ = jov::array::ParseTableText(tableArray_);
    }

    tv::LResult WindowProc(tv::Message message, tv::WParam wParam, tv::LParam lParam) override {
        if (message == jov::message::kOpenSettings) {
            ShowSettings();
            return 0;
        }
        // Posted by the worker and received on the window's thread, so the buffers and the pins
        // are used from that thread alone.
        if (message == kReadDone || message == kReadFailed) {
            EndRead(message == kReadDone);
            return 0;
        }
        return CArrayComponent::WindowProc(message, wParam, lParam);
    }

    void Make() {
        if (form_ == FormType::Table) {
            // A size beyond the rows makes nothing.
            if (static_cast<std::size_t>(tableSize_) > rows_.size()) return;
            const std::span<float> y = y_.WritableFloats(), x = x_.WritableFloats();
            // The smallest of the three lengths keeps the loop inside both buffers. With a size of
            // 3 and five rows, the first three rows are sent.
            const auto n = std::min({static_cast<std::size_t>(tableSize_), x.size(), y.size()});
            for (std::size_t i = 0; i < n; ++i) {
                x[i] = rows_[i].x;
                y[i] = rows_[i].y;
            }
            SendArrays(n);
        } else if (form_ == FormType::File) {
            StartRead();
        } else if (jov::array::IsFormula(form_)) {
            // The form that counts is form_, not the one carried in formula_. It is set in a copy,
            // so the stored formula stays unchanged.
            jov::array::Formula f = formula_;
            f.form = form_;
            SendArrays(jov::array::MakeFormulaArrays(f, x_.WritableFloats(), y_.WritableFloats()));
        }
    }

    // Both buffers are checked before the first send, so a null one holds back both arrays and not
    // just its own. Y leaves before X.
    void SendArrays(std::size_t count) {
        if (y_.IsNull() || x_.IsNull()) return;
        SendFloats(kY, y_, count);
        SendFloats(kX, x_, count);
    }

    // One read at a time; a pulse during a read is lost.
    void StartRead() {
        // A non-null reading_ doubles as the busy mark: it is set below and cleared in EndRead.
        if (fileName_.isEmpty() || reading_) return;
        const QString path = tv::MakeFullPath(fileName_);
        if (!tv::FileExists(path)) return;
        // Sent after the checks, so an empty name or a missing file never shows as a read in
        // progress. The matching 0 comes from EndRead.
        SendValue(kReading, HelpString(), 1, jov::kind::kInteger);
        // Owned jointly by reading_ and the worker's function, so the storage lasts until both
        // have let go. The settings are copied into it, and a property changed during the read
        // therefore takes effect with the next one.
        auto read = std::make_shared<FileRead>();
        read->path = path;
        read->kind = KindOf(path);
        read->column = column_;
        read->channel = channel_;
        reading_ = read;
        const tv::WindowHandle window = Handle();
        // The function captures the shared read and the window handle, not the component, so it
        // touches none of the fields. The stop token does not reach Run: a stop request cannot
        // shorten a read, it only keeps the message from being posted.
        worker_.Start([read, window](std::stop_token stop) {
            const bool done = read->Run();
            if (!stop.stop_requested()) tv::PostMessage(window, done ? kReadDone : kReadFailed);
        });
    }

    // On the window's thread, once the worker has handed over.
    void EndRead(bool done) {
        // Comes first, because the vectors may be read only once the worker has finished with
        // them.
        worker_.Stop();
        // Emptying reading_ ends the busy state before anything is sent, while the local pointer
        // keeps the data alive for the copy. A message with no read pending finds null and does
        // nothing.
        const std::shared_ptr<FileRead> read = std::exchange(reading_, nullptr);
        if (read == nullptr) return;
        if (done && !y_.IsNull() && !x_.IsNull()) {
            const std::span<float> y = y_.WritableFloats(), x = x_.WritableFloats();
            // Limits the copy to the two output buffers. The reader's count has to lie within the
            // vectors it was given, since their length is not part of this minimum.
            const std::size_t n = std::min({read->count, x.size(), y.size()});
            std::copy_n(read->y.begin(), n, y.begin());
            std::copy_n(read->x.begin(), n, x.begin());
            // For these two kinds the TableSize property then tells how many elements were sent;
            // result files leave it alone.
            if (read->kind == FileKind::Archive || read->kind == FileKind::Wave)
                tableSize_ = static_cast<std::int32_t>(n);
            SendArrays(n);
        }
        // Sent after a failed read as well, or the output would stay at 1. On success it follows
        // the arrays, so a receiver sees 0 only after they were sent.
        SendValue(kReading, HelpString(), 0, jov::kind::kInteger);
    }

    // Edits a copy of the settings and takes the answer over in one go, so a cancelled sheet
    // changes no setting.
    void ShowSettings() {
        if (form_ == FormType::Table) rows_ = jov::array::ParseTableText(tableArray_);
        jov::array::DetArraySettings s{form_, tableSize_, rows_, fileName_, formula_};
        const auto confirmed = jov::array::EditDetArraySettings(s, Handle());
        if (!confirmed) return;
        form_ = confirmed->form;
        tableSize_ = confirmed->tableSize;
        rows_ = confirmed->rows;
        if (form_ == FormType::Table) {
            // Rows that the size reaches beyond are (0, 0).
            std::vector<jov::array::TableRow> table(
                rows_.begin(), rows_.begin() + std::min<std::ptrdiff_t>(tableSize_, std::ssize(rows_)));
            // A size of 5 with three rows gives those three and two of (0, 0); a size of 2 keeps
            // the first two. The row count then equals tableSize_, which Make requires, and the
            // text written next describes the same rows.
            table.resize(static_cast<std::size_t>(tableSize_));
            tableArray_ = jov::array::TableText(table);
            rows_ = table;
        }
        fileName_ = confirmed->fileName;
        formula_ = confirmed->formula;
        SetModifiedFlag();
    }

    jov::array::Formula formula_;
    QString fileName_;
    FormType form_ = FormType::Table;
    std::int32_t column_ = 0;  // the exchange gives new instances 1
    std::int32_t tableSize_ = 0;
    QString tableArray_;
    std::int32_t channel_ = 1;
    // The parsed form of tableArray_, which Make reads at each pulse. It is not stored, so
    // whatever changes the text has to see that it is parsed again.
    std::vector<jov::array::TableRow> rows_;
    tv::ArrayView y_, x_;
    std::shared_ptr<FileRead> reading_;
    tv::Worker worker_;  // last: a read in progress is stopped and joined before the fields go
};

JOV_COMPONENT(CJovDetArrayCtrl, {.progId = "JOV.DetArray.1",
                                 .name = "Детерминированный массив",
                                 .group = jov::Group::Array,
                                 .icon = "▦",
                                 .help = "По импульсу посылает массивы X и Y из таблицы, из файла или по формуле"})
