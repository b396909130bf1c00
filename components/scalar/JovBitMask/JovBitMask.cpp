// Bit mask: a mask that the operator edits bit by bit in a grid on the run screen, sent on a pulse.
#include "base/component.h"
#include "components/array/common/flex_grid.h"

#include "platform/window/questions.h"

#include <QPainter>
#include <QWidget>

#include <algorithm>

namespace jov::scalar {

// Keeps the mask as one 32-bit integer and shows its low count_ bits in a two-row grid, bit
// numbers above and their texts below. Fill writes the grid from mask_, and Choose goes the other
// way, rebuilding mask_ from the grid after the operator picks a text. Editing the mask, by
// property or by menu, sends nothing: only Apply does, called as a method or by a pulse. The
// property setters end in Changed, which marks the component modified and refills the grid where
// asked.
class CJovBitMaskCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJovBitMaskCtrl>& m) {
        using C = CJovBitMaskCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.IndexedProperty(1, "Bit", "Значение бита с заданным номером", &C::GetBit, &C::SetBit);
        m.Property(2, "Mask", "Маска", &C::GetMask, &C::SetMask);
        m.Method(3, "Apply", "Передать маску на выходы", &C::Apply);
        m.Property(4, "BitQuantity", "Количество разрядов", &C::GetBitQuantity, &C::SetBitQuantity);
        m.Property(5, "FalseValue", "Текст сброшенного бита", &C::GetFalseValue, &C::SetFalseValue);
        m.Property(6, "TrueValue", "Текст установленного бита", &C::GetTrueValue, &C::SetTrueValue);
        m.Property(7, "BitsName", "Заголовок строки номеров битов", &C::GetBitsName, &C::SetBitsName);
        m.Property(8, "ValuesName", "Заголовок строки значений", &C::GetValuesName, &C::SetValuesName);
    }

    // Bit numbers outside 0..31 name no bit of the mask.
    std::int32_t GetBit(std::int32_t b) const { return InMask(b) ? (mask_ >> b) & 1 : 0; }
    // Only 0 and 1 act; another value leaves the bit alone. Bits at or above count_ cannot be set
    // here, though GetBit still reads them. With mask 5, setting bit 1 to 1 gives 7.
    void SetBit(std::int32_t b, std::int32_t value) {
        if (InMask(b) && b < count_) {
            // The shift and the masking are done unsigned so that bit 31 can be handled like the
            // others; setting it makes mask_ negative.
            const std::uint32_t bit = 1u << b;
            const bool set = (static_cast<std::uint32_t>(mask_) & bit) != 0;
            if (set && value == 0) mask_ = static_cast<std::int32_t>(static_cast<std::uint32_t>(mask_) & ~bit);
            if (!set && value == 1) mask_ = static_cast<std::int32_t>(static_cast<std::uint32_t>(mask_) | bit);
        }
        Changed(true);
    }
    std::int32_t GetMask() const { return mask_; }
    void SetMask(std::int32_t v) {
        // All 32 bits are stored, including those at count_ and above that have no column in the
        // grid.
        mask_ = v;
        Changed(true);
    }
    void Apply() {
        // A float holds whole numbers exactly only up to 2^24, so a mask of 16777217 leaves this
        // output as 16777216. The integer output below carries it unchanged.
        SendValue(kMaskFloat, HelpString(), static_cast<float>(mask_));
        SendValue(kMaskInteger, HelpString(), mask_, kind::kInteger);
    }
    std::int32_t GetBitQuantity() const { return count_; }
    void SetBitQuantity(std::int32_t n) {
        // Zero or a negative number leaves the old count; 40 becomes 32. mask_ is not trimmed when
        // the count shrinks.
        if (n > 0) count_ = std::min(n, kBits);
        Changed(true);
    }
    QString GetFalseValue() const { return falseText_; }
    void SetFalseValue(const QString& v) { Store(falseText_, v, true); }
    QString GetTrueValue() const { return trueText_; }
    void SetTrueValue(const QString& v) { Store(trueText_, v, true); }
    QString GetBitsName() const { return bitsName_; }
    void SetBitsName(const QString& v) { Store(bitsName_, v, false); }
    QString GetValuesName() const { return valuesName_; }
    void SetValuesName(const QString& v) { Store(valuesName_, v, true); }

    bool HasAppearance() const override { return IsOperatorInstance(); }
    QWidget* CreateChildWidget(QWidget* parent) override {
        if (!IsOperatorInstance()) return nullptr;
        QWidget* view = grid_.Create(parent);
        // The new view needs its cells written after it is created, from the current mask and
        // texts.
        Fill();
        return view;
    }

private:
    enum Pin { kPulse = 1, kMaskFloat, kMaskInteger };
    enum Command { kChooseFalse = 1000, kChooseTrue = 1001 };
    static constexpr std::int32_t kBits = 32;  // the mask is one 32-bit integer
    static constexpr std::int32_t kBitColWidth = 320;
    static bool InMask(std::int32_t b) { return b >= 0 && b < kBits; }

    void Store(QString& field, const QString& v, bool refill) {
        field = v;
        Changed(refill);
    }
    void Changed(bool refill) {
        if (refill) Fill();
        SetModifiedFlag();
    }

    void OnCreate() override {
        ApplyStandardSize(180, 50, 130, 46, true);
        SetNumberedCaption(QStringLiteral("Битовая маска"));
        AddPin(Input(kPulse, PinType::IN_BOOL, "Импульс", "Применить маску").Flags(false, false));
        AddPin(Output(kMaskFloat, PinType::OUT_SIGNAL, "Маска", "Десятичное число, соответствующее битовой маске")
                   .At(1.0f / 3));
        AddPin(Output(kMaskInteger, PinType::OUT_SIGNAL, "Маска (целое)", "Маска передаётся как целое число")
                   .At(2.0f / 3));
        AddPropertyManagerPin();
        // The row is ignored, so a right click on a bit's number opens the same menu as one on its
        // value. The callback holds this, which is valid because the grid is a member of the same
        // object.
        grid_.onRightRelease = [this](int, int col, QPoint screen) { Choose(col, screen); };
        Fill();
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30001);
        if (LoadedVersion() >= 0x10000) {
            px.Exchange(QStringLiteral("Количество разрядов"), count_, 1);
            px.Exchange(QStringLiteral("Маска"), mask_, 1);
            px.Exchange(QStringLiteral("Значение лжи"), falseText_, QStringLiteral("0"));
            px.Exchange(QStringLiteral("Значение истины"), trueText_, QStringLiteral("1"));
            px.Exchange(QStringLiteral("Название битов"), bitsName_, QStringLiteral("Биты"));
            px.Exchange(QStringLiteral("Название значений"), valuesName_, QStringLiteral("Значение"));
            // A stored count can be any integer. The clamp guarantees at least one bit column and
            // keeps every shift by a bit number below 32.
            count_ = std::clamp(count_, 1, kBits);
            // Only loading changes the fields, so saving needs no refill.
            if (px.IsLoading()) Fill();
        }
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    void Fill() {
        // Column 0 holds the row headings, so bit b sits in column b + 1: 8 bits take 9 columns,
        // with bit 7 in column 8.
        grid_.SetCols(count_ + 1);
        grid_.SetRows(2);
        grid_.SetTextMatrix(0, 0, bitsName_);
        grid_.SetTextMatrix(1, 0, valuesName_);
        for (std::int32_t b = 0; b < count_; ++b) {
            grid_.SetColWidth(b + 1, kBitColWidth);
            grid_.SetTextMatrix(0, b + 1, QString::number(b));
            grid_.SetTextMatrix(1, b + 1, GetBit(b) != 0 ? trueText_ : falseText_);
        }
    }

    // The operator's choice for one bit; the new mask goes out with the next pulse.
    void Choose(int col, QPoint screen) {
        // Rejects the heading column and anything beyond the last bit, so the column maps to a
        // real bit.
        if (col < 1 || col > count_) return;
        const int chosen = tv::Questions::Current().PopupMenu(
            Handle(), {{.id = kChooseFalse, .text = falseText_}, {.id = kChooseTrue, .text = trueText_}}, screen.x(),
            screen.y() + 10);
        // Any other result, such as a menu closed without a choice, leaves both the cell and the
        // mask untouched.
        if (chosen != kChooseFalse && chosen != kChooseTrue) return;
        grid_.SetTextMatrix(1, col, chosen == kChooseTrue ? trueText_ : falseText_);
        // The mask is read back from the cell texts, so they must match the current trueText_;
        // SetTrueValue refills the grid, which keeps them in step. Cells 1, 0, 1 in columns 1 to
        // 3, with the text "1" for a set bit, give 1 + 4 = 5. Bits at count_ and above come out as
        // 0.
        std::uint32_t mask = 0;
        for (std::int32_t b = 0; b < count_; ++b)
            if (grid_.GetTextMatrix(1, b + 1) == trueText_) mask |= 1u << b;
        mask_ = static_cast<std::int32_t>(mask);
        SetModifiedFlag();
    }

    // Only the operator instance answers pulses.
    void RefreshData(const tv::Arrival& in) override {
        if (in.pin == kPulse && in.bits == 1 && IsOperatorInstance()) Apply();
        CJovBasicOle::RefreshData(in);
    }

    void SetRunMode(bool run) override {
        CJovBasicOle::SetRunMode(run);
        // The grid takes input only in run mode, so the mask cannot be edited by mouse while the
        // project is being designed.
        grid_.SetEnabled(run);
        if (run && IsOperatorInstance()) SetComponentSize(width_, height_);
    }

    void OnDraw(QPainter& painter, const tv::Rect& bounds) override {
        // The colour is packed with red in the lowest byte, then green, then blue: 0x0000FF paints
        // red.
        const QColor page(backColor_ & 0xFF, (backColor_ >> 8) & 0xFF, (backColor_ >> 16) & 0xFF);
        painter.fillRect(QRect(bounds.left - 1, bounds.top - 1, bounds.Width() + 2, bounds.Height() + 2), page);
    }

    array::CMSFlexGrid grid_;
    // Stays 0 until the exchange or the property setter gives a count; a Fill before that writes
    // the heading column alone.
    std::int32_t count_ = 0;
    std::int32_t mask_ = 0;
    QString falseText_, trueText_, bitsName_, valuesName_;
};

}  // namespace jov::scalar

JOV_COMPONENT(jov::scalar::CJovBitMaskCtrl, {.progId = "JOV.BitMask.1",
                                             .name = "Битовая маска",
                                             .group = jov::Group::Scalar,
                                             .icon = "▦",
                                             .inOperate = true,
                                             .help = "Маска, которую оператор задаёт по битам и передаёт по импульсу"})
