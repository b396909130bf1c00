// Polynomial arithmetic and the text form of a polynomial.
#include "components/detectors/common/polynom.h"

#include "platform/files/numbers.h"

#include <algorithm>
#include <cmath>

namespace jov::detectors {

// Scans down from the top because Resize and products can leave zeros in the high places. The
// comparison is exact, so a tiny rounding residue still counts as a term.
int Polynom::Degree() const {
    for (int k = static_cast<int>(c_.size()) - 1; k >= 0; --k)
        if (c_[k] != Complex{}) return k;
    return -1;
}

// Horner's rule from the highest power down: 1 + 2s + 3s^2 at s = 2 runs 3, 8, 17. An empty array
// gives 0.
Polynom::Complex Polynom::operator()(Complex s) const {
    Complex sum{};
    for (auto it = c_.rbegin(); it != c_.rend(); ++it)
        sum = sum * s + *it;
    return sum;
}

Polynom& Polynom::operator*=(Complex factor) {
    for (Complex& c : c_)
        c *= factor;
    return *this;
}

Polynom& Polynom::operator/=(Complex divisor) {
    if (divisor == Complex{}) {
        std::ranges::fill(c_, Complex{});
        return *this;
    }
    for (Complex& c : c_)
        c /= divisor;
    return *this;
}

Polynom operator*(const Polynom& a, const Polynom& b) {
    Polynom product;
    if (a.c_.empty() || b.c_.empty()) return product;
    // Powers up to m-1 and n-1 reach m+n-2, hence m+n-1 places. The return above is needed because
    // two empty factors would wrap this unsigned size.
    product.c_.assign(a.c_.size() + b.c_.size() - 1, Polynom::Complex{});
    for (std::size_t i = 0; i < a.c_.size(); ++i)
        for (std::size_t j = 0; j < b.c_.size(); ++j)
            product.c_[i + j] += a.c_[i] * b.c_[j];
    return product;
}

// Multiplies n times, starting from the constant 1; a negative n skips the loop and also gives 1.
Polynom Polynom::Power(int n) const {
    Polynom result(Complex{1.0});
    for (int i = 0; i < n; ++i)
        result = result * *this;
    return result;
}

// Turns round only the part up to the degree, so zero padding stays on top: {1, 2, 3, 0} becomes
// {3, 2, 1, 0}.
void Polynom::Reverse() {
    const int d = Degree();
    if (d > 0) std::reverse(c_.begin(), c_.begin() + d + 1);
}

std::string Polynom::ToString() const {
    const auto number = [](double x) { return tv::FormatFixed(x, 6).toStdString(); };
    std::string text = "Polynom { ";
    for (int k = static_cast<int>(c_.size()) - 1; k >= 0; --k) {
        const double re = c_[k].real(), im = c_[k].imag();
        if (re != 0 && im != 0)
            text += "+(" + number(re) + (im < 0 ? " - " : " + ") + number(std::fabs(im)) + "j)";
        else if (re != 0)
            text += (re > 0 ? "+" : "") + number(re);
        else if (im != 0)
            text += (im > 0 ? "+" : "") + number(im) + "j";
        else if (k == 0)
            text += number(im) + "j";
        else
            continue;
        text += "x^" + std::to_string(k);
    }
    // The loop never ran for an empty array, so the term of power 0 is added here.
    if (c_.empty()) text += number(0) + "jx^0";
    return text + " }";
}

}  // namespace jov::detectors
