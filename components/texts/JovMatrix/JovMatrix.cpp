// Matrix: keeps a table of numbers that the engineer types or loads, and while the project runs sends one of its
// rows or columns as a float array whenever a row or column number arrives.
#include "base/component.h"
#include "components/array/common/array_component.h"
#include "components/texts/JovMatrix/matrix_text.h"
#include "components/texts/JovMatrix/table_dialog.h"
#include "platform/files/numbers.h"

#include <algorithm>

namespace {

constexpr std::uint32_t kVersion = 0x30000;
// These texts are the values of the OutType property as well as its display, so scripts have to
// write them exactly.
const QString kRowsText = QStringLiteral("Выдача строки по номеру");
const QString kColumnsText = QStringLiteral("Выдача столбца по номеру");

// The numbers are stored in the project as the output type.
enum OutType { kRow, kColumn };

}  // namespace

// The table is held as text and cut into rows again for each request, so an edited table takes
// effect with the next number and there is no parsed copy to keep in step. A number from the input
// or the Number property leads to ExtractAndSend, which fills work_, and Send then passes work_ to
// the output, through the host's buffer when that is large enough.
class CJovMatrixCtrl final : public jov::array::CArrayComponent {
public:
    static void Describe(tv::Members<CJovMatrixCtrl>& m) {
        using C = CJovMatrixCtrl;
        m.Property(1, "OutType", "Что выдаётся: Выдача строки по номеру или Выдача столбца по номеру", &C::GetOutType,
                   &C::SetOutType);
        m.Property(2, "Number", "Номер выдаваемых строки или столбца, от 0", &C::GetNumber, &C::SetNumber);
        m.Property(3, "VariableList", "Матрица: строки через перевод строки, значения через табуляцию",
                   &C::GetVariableList, &C::SetVariableList);
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
    }

    QString GetOutType() const { return outType_ == kColumn ? kColumnsText : kRowsText; }
    void SetOutType(QString v) {
        // A text other than the rows text selects columns.
        outType_ = v == kRowsText ? kRow : kColumn;
        SetModifiedFlag();
    }
    std::int32_t GetNumber() const { return number_; }
    void SetNumber(std::int32_t v) {
        // A negative number from a script becomes 0, whereas one from the input is kept and sends
        // nothing.
        number_ = std::max(v, 0);
        // While stopped the number is only remembered.
        if (RunFlag()) ExtractAndSend();
        SetModifiedFlag();
    }
    QString GetVariableList() const { return matrix_; }
    void SetVariableList(QString v) {
        matrix_ = std::move(v);
        SetModifiedFlag();
    }

private:
    enum Pin { kNumber = 1, kData };

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Матрица"));
        AddPin(jov::Input(kNumber, jov::PinType::IN_SIGNAL, "Номер", "Номер выдаваемых строки/столбца")
                   .Kind(jov::kind::kFloat));
        AddPin(jov::Output(kData, jov::PinType::OUT_PARRAY, "{Данные}", "Выходной массив данных")
                   .Kind(jov::kind::kInteger)
                   .Flags(true, false));
        AddPropertyManagerPin();
        // Requested once and used again by each Send, which also copes with a missing or short
        // buffer.
        buffer_ = RequestFloatBuffer();
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, kVersion);
        if (std::min(LoadedVersion(), DefaultVersion()) >= 0x10000) {
            px.Exchange(QStringLiteral("Матрица значений"), matrix_, QStringLiteral("0\n"));
            px.Exchange(QStringLiteral("Тип выдачи матрицы"), outType_, kRow);
            px.Exchange(QStringLiteral("Номер выдаваемых строки\\столбца"), number_, 0);
        }
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    void RefreshData(const tv::Arrival& in) override {
        if (in.pin == kNumber && RunFlag()) {
            // The fraction is cut off, not rounded: 2.9 asks for row 2. The number is not marked
            // as a modification, since it is run-time data.
            number_ = tv::TruncateToInt32(in.AsFloat());
            ExtractAndSend();
        }
        // The base class gets the arrival in either mode.
        CJovBasicOle::RefreshData(in);
    }

    tv::LResult WindowProc(tv::Message message, tv::WParam wParam, tv::LParam lParam) override {
        if (message == jov::message::kOpenSettings) {
            // Without a result from the dialog the table stays as it was. A new table sends
            // nothing by itself; it waits for the next number.
            if (auto text = jov::texts::EditMatrix(matrix_, Handle())) SetVariableList(*text);
            return 1;
        }
        return CArrayComponent::WindowProc(message, wParam, lParam);
    }

    // The row or column of the number, the number held within the table from above; nothing is sent for a number
    // below 0 or a column that some row does not reach. An empty table sends the last array again.
    void ExtractAndSend() {
        const std::vector<QStringList> rows = jov::texts::MatrixRows(matrix_);
        if (rows.empty()) {
            // work_ is left alone, so Send repeats the last values, or a count of 0 if there were
            // none yet.
            number_ = -1;
        } else if (outType_ == kRow || outType_ == kColumn) {
            const int count = outType_ == kRow ? static_cast<int>(rows.size()) : jov::texts::MatrixColumns(rows);
            // With three rows, number 7 becomes 2, and number_ keeps the 2, so the Number property
            // reads back the row really used.
            if (number_ >= count) number_ = count - 1;
            auto values =
                outType_ == kRow ? jov::texts::MatrixRow(rows, number_) : jov::texts::MatrixColumn(rows, number_);
            // Leaves without sending and keeps work_, so the last good values are still there.
            if (!values) return;
            work_ = std::move(*values);
        }
        Send();
    }

    void Send() {
        // Values beyond the array capacity are cut off.
        const std::size_t count = std::min(work_.size(), static_cast<std::size_t>(jov::kArrayCapacity));
        tv::ArrayView out = buffer_;
        // A buffer shorter than the values is passed over, because the copy below would write past
        // its end.
        if (out.IsNull() || out.Count() < count) {
            // Without the host's buffer the values go in one of the component's own.
            out = tv::ArrayView::FromFloats(std::span<const float>(work_).first(count));
        } else {
            std::copy_n(work_.begin(), count, out.WritableFloats().begin());
        }
        // The count goes separately, since the host's buffer may be longer than the values and
        // still hold older ones behind them.
        SendArray(kData, CaptionText(), out, static_cast<std::int32_t>(count), jov::kind::kFloatArray);
    }

    QString matrix_ = QStringLiteral("0\n");
    std::int32_t outType_ = kRow;
    std::int32_t number_ = 0;
    // The last row or column taken from the table, kept between sends.
    std::vector<float> work_;
    tv::ArrayView buffer_;
};

JOV_COMPONENT(CJovMatrixCtrl, {.progId = "JOV.Matrix.1",
                               .name = "Матрица",
                               .group = jov::Group::Text,
                               .icon = "▦",
                               .help = "Таблица чисел; по номеру на входе выдаёт строку или столбец массивом"})
