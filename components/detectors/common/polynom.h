// Polynomials with complex coefficients, index = power, for the design of analogue prototypes.
#pragma once

#include <complex>
#include <string>
#include <vector>

namespace jov::detectors {

class Polynom {
public:
    using Complex = std::complex<double>;

    Polynom() = default;
    explicit Polynom(Complex c0) : c_{c0} {}
    Polynom(Complex c0, Complex c1) : c_{c0, c1} {}
    Polynom(Complex c0, Complex c1, Complex c2) : c_{c0, c1, c2} {}
    explicit Polynom(std::vector<Complex> coefficients) : c_(std::move(coefficients)) {}
    virtual ~Polynom() = default;
    Polynom(const Polynom&) = default;
    Polynom& operator=(const Polynom&) = default;

    // The highest power with a non-zero coefficient; -1 for none.
    int Degree() const;
    // Holds `size` coefficients, the new ones 0.
    void Resize(std::size_t size) { c_.resize(size); }
    std::size_t Size() const { return c_.size(); }
    // The coefficient of s^k; 0 beyond the array.
    Complex operator[](std::size_t k) const { return k < c_.size() ? c_[k] : Complex{}; }
    // The value at s.
    Complex operator()(Complex s) const;

    Polynom& operator*=(Complex factor);
    // Division by 0 gives the zero polynomial.
    Polynom& operator/=(Complex divisor);
    friend Polynom operator*(const Polynom& a, const Polynom& b);
    // p^n; 1 for n = 0.
    Polynom Power(int n) const;
    // c_k and c_(d-k) trade places, d = Degree(): p(s) becomes s^d p(1/s).
    void Reverse();

    // "Polynom { ... }": the non-zero terms from the highest power down, and always the one of power 0.
    virtual std::string ToString() const;

private:
    std::vector<Complex> c_;
};

}  // namespace jov::detectors
