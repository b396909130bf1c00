// Jacobi elliptic functions by Landen's transformations, for the design of elliptic filters. Arguments u are in
// units of the quarter period K(k): Sne(u, k) = sn(u K, k) and Cde(u, k) = cd(u K, k), for 0 <= k < 1.
#pragma once

#include <complex>

namespace jov::detectors {

// The complete elliptic integral of the first kind of modulus k; infinite from k = 1 on.
double EllipK(double k);

double Sne(double u, double k);
std::complex<double> Sne(std::complex<double> u, double k);
double Cde(double u, double k);
std::complex<double> Cde(std::complex<double> u, double k);
// The inverse of Sne: the u with Sne(u, k) = w.
std::complex<double> Asne(std::complex<double> w, double k);

}  // namespace jov::detectors
