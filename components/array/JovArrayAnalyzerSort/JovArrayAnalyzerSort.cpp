// Sorting of an array in ascending or descending order.
#include "components/array/common/array_to_array.h"
#include "components/array/common/reorder_math.h"

#include <algorithm>

namespace {

// Sorts a copy of each array and sends the copy. The base class calls ComputeFrom with the input;
// the elements are copied to the output buffer, ordered there by SortFloats and sent. The
// direction is a number that SetSortType and ExchangeOwn write and ComputeFrom reads.
constexpr jov::array::ArrayToArraySpec kSpec{.caption = "Сортировка массива"};

}  // namespace

class CJovArrayAnalyzerSortCtrl final : public jov::array::CArrayToArrayCtrl {
public:
    CJovArrayAnalyzerSortCtrl() : CArrayToArrayCtrl(kSpec) {}

    static void Describe(tv::Members<CJovArrayAnalyzerSortCtrl>& m) {
        DescribeAbout(m);
        m.Property(1, "SortType", "Порядок сортировки: по возрастанию (Ascending) или по убыванию (Descending)",
                   &CJovArrayAnalyzerSortCtrl::GetSortType, &CJovArrayAnalyzerSortCtrl::SetSortType);
    }

    // Only 1 reads as ascending; any other number is descending, both here and in ComputeFrom.
    QString GetSortType() const { return ascending_ == 1 ? QStringLiteral("Ascending") : QStringLiteral("Descending"); }
    // Takes effect with the next array.
    void SetSortType(const QString& text) {
        // Only the exact text "Descending" gives descending order; "descending" in lower case
        // selects ascending.
        ascending_ = text == u"Descending" ? 0 : 1;
        Changed(false);
    }

private:
    void ComputeFrom(std::span<const float> x) override {
        // The span is cut to the shorter of input and buffer, because first() must not be asked
        // for more elements than the buffer has.
        const std::span<float> y = Out().first(std::min(x.size(), Out().size()));
        // SortFloats orders in place and the input is read-only, so the copy comes first. If the
        // input is longer than the buffer, only its leading elements are sorted and sent.
        std::copy_n(x.begin(), y.size(), y.begin());
        jov::array::SortFloats(y, ascending_ == 1);
        SendOut(y.size());
    }

    // The fallback 0 means descending and equals the initialiser of ascending_.
    void ExchangeOwn(tv::PropExchange& px) override { px.Exchange(QStringLiteral("Тип сортировки"), ascending_, 0); }

    std::int32_t ascending_ = 0;
};

JOV_COMPONENT(CJovArrayAnalyzerSortCtrl, {.progId = "JOV.ArrayAnalyzerSort.1",
                                          .name = "Сортировка массива",
                                          .group = jov::Group::Array,
                                          .icon = "⇅",
                                          .help = "Элементы массива по возрастанию или убыванию"})
