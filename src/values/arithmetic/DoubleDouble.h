// Double-double arithmetic: a number as the unevaluated sum hi + lo of two
// 64-bit reals, |lo| <= half an ulp of hi, about 106 bits. Only plain IEEE
// additions and multiplications of 64-bit reals (no fused multiply-add), so
// that every processor gives the same bits. Used by the portable backend for
// fast first tries of its transcendental steps, and by the quick steps on
// 64-bit reals (SoftDoubleSteps.h) for the exact error of a product.
#pragma once

namespace velmora::dd {

struct Dd {
    double hi;
    double lo;
};

inline Dd TwoSum(double a, double b) {
    const double s = a + b;
    const double bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

// |a| >= |b| or a = 0.
inline Dd FastTwoSum(double a, double b) {
    const double s = a + b;
    return {s, b - (s - a)};
}

inline void Split(double a, double& high, double& low) {
    const double c = 134217729.0 * a;  // 2^27 + 1
    high = c - (c - a);
    low = a - high;
}

inline Dd TwoProduct(double a, double b) {
    const double p = a * b;
    double ah, al, bh, bl;
    Split(a, ah, al);
    Split(b, bh, bl);
    return {p, ((ah * bh - p) + ah * bl + al * bh) + al * bl};
}

inline Dd Negate(Dd a) { return {-a.hi, -a.lo}; }

inline Dd Add(Dd a, Dd b) {
    Dd s = TwoSum(a.hi, b.hi);
    const Dd t = TwoSum(a.lo, b.lo);
    s.lo += t.hi;
    s = FastTwoSum(s.hi, s.lo);
    s.lo += t.lo;
    return FastTwoSum(s.hi, s.lo);
}

inline Dd Multiply(Dd a, Dd b) {
    Dd p = TwoProduct(a.hi, b.hi);
    p.lo += a.hi * b.lo + a.lo * b.hi;
    return FastTwoSum(p.hi, p.lo);
}

inline Dd Divide(Dd a, Dd b) {
    const double q1 = a.hi / b.hi;
    Dd r = Add(a, Negate(Multiply(b, {q1, 0})));
    const double q2 = r.hi / b.hi;
    r = Add(r, Negate(Multiply(b, {q2, 0})));
    const double q3 = r.hi / b.hi;
    return Add(FastTwoSum(q1, q2), {q3, 0});
}

}  // namespace velmora::dd
