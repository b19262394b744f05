// Double-double numbers: an unevaluated sum hi + lo of two doubles with |lo| ≤ ulp(hi)/2,
// about 106 significant bits. The solver keeps potentials and residuals in this form so that
// a potential of 1e10 still carries its 4th decimal with ten digits to spare.
//
// Error-free transformations (Knuth's two-sum, Dekker's split product) need strict IEEE
// double arithmetic: no fused multiply-add contraction, no reassociation; the engine is
// compiled with -ffp-contract=off. Every operation below has a relative error of at most
// 2^-104 of its exact result (Joldes, Muller, Popescu 2017, for the accurate sum and the
// product by a double).
#pragma once

#include <cmath>

namespace engine {

struct DoubleDouble {
    double hi = 0.0;
    double lo = 0.0;
};

// a + b = s + e exactly.
inline DoubleDouble two_sum(double a, double b) {
    const double s = a + b;
    const double bb = s - a;
    const double e = (a - (s - bb)) + (b - bb);
    return {s, e};
}

// a + b = s + e exactly, given |a| ≥ |b|.
inline DoubleDouble fast_two_sum(double a, double b) {
    const double s = a + b;
    return {s, b - (s - a)};
}

// a·b = p + e exactly (Dekker), for products that neither overflow nor underflow.
inline DoubleDouble two_product(double a, double b) {
    constexpr double kSplitter = 134217729.0;  // 2^27 + 1
    const double p = a * b;
    const double ta = kSplitter * a, tb = kSplitter * b;
    const double ah = ta - (ta - a), bh = tb - (tb - b);
    const double al = a - ah, bl = b - bh;
    const double e = ((ah * bh - p) + ah * bl + al * bh) + al * bl;
    return {p, e};
}

inline DoubleDouble operator+(DoubleDouble a, DoubleDouble b) {
    const DoubleDouble s = two_sum(a.hi, b.hi);
    const DoubleDouble t = two_sum(a.lo, b.lo);
    DoubleDouble v = fast_two_sum(s.hi, s.lo + t.hi);
    return fast_two_sum(v.hi, v.lo + t.lo);
}

inline DoubleDouble operator-(DoubleDouble a) { return {-a.hi, -a.lo}; }
inline DoubleDouble operator-(DoubleDouble a, DoubleDouble b) { return a + (-b); }

inline DoubleDouble operator+(DoubleDouble a, double b) {
    const DoubleDouble s = two_sum(a.hi, b);
    return fast_two_sum(s.hi, s.lo + a.lo);
}

inline DoubleDouble operator*(double g, DoubleDouble a) {
    const DoubleDouble p = two_product(g, a.hi);
    return fast_two_sum(p.hi, p.lo + g * a.lo);
}

// a ÷ n, with the rounding of the first quotient's remainder carried into the second.
inline DoubleDouble operator/(DoubleDouble a, double n) {
    const double q1 = a.hi / n;
    const DoubleDouble back = two_product(q1, n);
    const double q2 = ((a.hi - back.hi) - back.lo + a.lo) / n;
    return fast_two_sum(q1, q2);
}

inline double abs_hi(DoubleDouble a) { return std::fabs(a.hi); }

}  // namespace engine
