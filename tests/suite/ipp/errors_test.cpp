// Bad arguments: every primitive refuses a null pointer or a length below one, and writes nothing.
#include "suite/ipp/jov_ipp.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// 42 differs from what the calls below would store if they ran: Copy and Set would leave 1, Sum 8,
// MulC_I 84. A stray write therefore shows up as a changed value.
constexpr float kUntouched = 42;

// Valid arguments for one call. The sources hold 8 elements, the length used in the null-pointer
// test; dst holds 16 because CrossCorr asks for 16 lags and CartToPolar splits it into two halves
// of 8.
struct Buffers {
    std::vector<Ipp32f> src = std::vector<Ipp32f>(8, 1);
    std::vector<Ipp32f> dst = std::vector<Ipp32f>(16, kUntouched);
    std::vector<Ipp32fc> cdst = std::vector<Ipp32fc>(8, {kUntouched, kUntouched});
    Ipp32f value = kUntouched;
    Ipp32f other = kUntouched;
    int index = 42;
};

using Call = std::function<IppStatus(Buffers&, int len, bool null)>;

// When null is true, an entry replaces one pointer with nullptr and keeps its other arguments
// valid, so the status can be put down to that pointer. Which pointer it is varies: the source in
// Copy, the destination in Set, the result in Sum. The length passes through unchanged. A row
// added here is run by both table-driven tests below.
const std::pair<const char*, Call> kCalls[] = {
    {"Copy",
     [](Buffers& b, int len, bool null) { return ippsCopy_32f(null ? nullptr : b.src.data(), b.dst.data(), len); }},
    {"Set", [](Buffers& b, int len, bool null) { return ippsSet_32f(1, null ? nullptr : b.dst.data(), len); }},
    {"Sqrt_I", [](Buffers& b, int len, bool null) { return ippsSqrt_32f_I(null ? nullptr : b.dst.data(), len); }},
    {"Sub", [](Buffers& b, int len,
               bool null) { return ippsSub_32f(b.src.data(), null ? nullptr : b.src.data(), b.dst.data(), len); }},
    {"Div", [](Buffers& b, int len,
               bool null) { return ippsDiv_32f(null ? nullptr : b.src.data(), b.src.data(), b.dst.data(), len); }},
    {"MulC_I", [](Buffers& b, int len, bool null) { return ippsMulC_32f_I(2, null ? nullptr : b.dst.data(), len); }},
    {"Threshold",
     [](Buffers& b, int len, bool null) {
         return ippsThreshold_32f(null ? nullptr : b.src.data(), b.dst.data(), len, 0, ippCmpLess);
     }},
    {"Convert_64f32f",
     [](Buffers& b, int len, bool null) {
         // Buffers has no doubles, so the source is local; it lives until the call returns.
         const double src[8] = {};
         return ippsConvert_64f32f(null ? nullptr : src, b.dst.data(), len);
     }},
    {"Sum", [](Buffers& b, int len,
               bool null) { return ippsSum_32f(b.src.data(), len, null ? nullptr : &b.value, ippAlgHintNone); }},
    {"StdDev", [](Buffers& b, int len,
                  bool null) { return ippsStdDev_32f(null ? nullptr : b.src.data(), len, &b.value, ippAlgHintNone); }},
    {"DotProd", [](Buffers& b, int len,
                   bool null) { return ippsDotProd_32f(b.src.data(), null ? nullptr : b.src.data(), len, &b.value); }},
    {"MaxIndx", [](Buffers& b, int len,
                   bool null) { return ippsMaxIndx_32f(b.src.data(), len, &b.value, null ? nullptr : &b.index); }},
    {"MinMax", [](Buffers& b, int len,
                  bool null) { return ippsMinMax_32f(null ? nullptr : b.src.data(), len, &b.value, &b.other); }},
    {"FilterMedian",
     [](Buffers& b, int len, bool null) { return ippsFilterMedian_32f_I(null ? nullptr : b.dst.data(), len, 3); }},
    {"CrossCorr",
     [](Buffers& b, int len, bool null) {
         // len replaces just the first source's length. The second length, the 16 outputs and the
         // lowest lag of -8 stay valid, so a size error must come from the first.
         return ippsCrossCorr_32f(b.src.data(), len, null ? nullptr : b.src.data(), 8, b.dst.data(), 16, -8);
     }},
    {"RealToCplx",
     [](Buffers& b, int len, bool null) {
         // The destination is nulled here, since a null imaginary source is accepted and would not
         // give an error.
         return ippsRealToCplx_32f(b.src.data(), b.src.data(), null ? nullptr : b.cdst.data(), len);
     }},
    {"PowerSpectr", [](Buffers& b, int len,
                       bool null) { return ippsPowerSpectr_32fc(null ? nullptr : b.cdst.data(), b.dst.data(), len); }},
    {"CartToPolar",
     [](Buffers& b, int len, bool null) {
         // Magnitudes would go to dst[0..7] and phases to dst[8..15], so the two outputs don't
         // overlap and the check of dst covers both.
         return ippsCartToPolar_32f(b.src.data(), b.src.data(), b.dst.data(), null ? nullptr : b.dst.data() + 8, len);
     }},
};

void ExpectUntouched(const Buffers& b, const char* name) {
    EXPECT_EQ(b.dst, std::vector<Ipp32f>(16, kUntouched)) << name;
    for (const Ipp32fc& c : b.cdst)
        EXPECT_EQ(c.re, kUntouched) << name;
    EXPECT_EQ(b.value, kUntouched) << name;
    EXPECT_EQ(b.other, kUntouched) << name;
    EXPECT_EQ(b.index, 42) << name;
}

TEST(Errors, NullPointersAreRefused) {
    for (const auto& [name, call] : kCalls) {
        // Fresh buffers for every entry, so that a write by one primitive isn't blamed on the
        // next.
        Buffers b;
        EXPECT_EQ(call(b, 8, true), ippStsNullPtrErr) << name;
        ExpectUntouched(b, name);
    }
}

TEST(Errors, LengthsBelowOneAreRefused) {
    // Zero is the nearest refused length; the negative ones would turn into huge counts if they
    // were converted to unsigned.
    for (const int len : {0, -1, -100000})
        for (const auto& [name, call] : kCalls) {
            Buffers b;
            EXPECT_EQ(call(b, len, false), ippStsSizeErr) << name << " " << len;
            ExpectUntouched(b, name);
        }
}

// These calls need a spec or a state, which the signature of the table's entries can't carry, so
// they are written out.
TEST(Errors, TransformsAndFiltersRefuseNullArguments) {
    IppsFFTSpec_C_32fc* spec = nullptr;
    // Order 3 means 8 points, the size of cdst. ASSERT stops the test here, because the calls
    // below need a real spec.
    ASSERT_EQ(ippsFFTInitAlloc_C_32fc(&spec, 3, IPP_FFT_NODIV_BY_ANY, ippAlgHintNone), ippStsNoErr);
    Buffers b;
    EXPECT_EQ(ippsFFTFwd_CToC_32fc(nullptr, b.cdst.data(), spec, nullptr), ippStsNullPtrErr);
    EXPECT_EQ(ippsFFTFwd_CToC_32fc(b.cdst.data(), b.cdst.data(), nullptr, nullptr), ippStsNullPtrErr);
    EXPECT_EQ(ippsFFTFwd_CToC_32f(b.src.data(), nullptr, b.dst.data(), b.dst.data() + 8, nullptr, nullptr),
              ippStsNullPtrErr);
    EXPECT_EQ(ippsFFTFree_C_32fc(spec), ippStsNoErr);

    // For order 1 the layout is b0, b1, a0, a1, so this is y[n] = x[n] + 0.5 y[n-1], a filter that
    // can be built.
    const Ipp32f taps[] = {1, 0, 1, -0.5f};
    IppsIIRState_32f* state = nullptr;
    EXPECT_EQ(ippsIIRInitAlloc_32f(nullptr, taps, 1, nullptr), ippStsNullPtrErr);
    EXPECT_EQ(ippsIIRInitAlloc_32f(&state, taps, 0, nullptr), ippStsIIROrderErr);
    ASSERT_EQ(ippsIIRInitAlloc_32f(&state, taps, 1, nullptr), ippStsNoErr);
    EXPECT_EQ(ippsIIR_32f(b.src.data(), b.dst.data(), -1, state), ippStsSizeErr);
    EXPECT_EQ(ippsIIR_32f(b.src.data(), b.dst.data(), 8, nullptr), ippStsNullPtrErr);
    EXPECT_EQ(ippsIIRFree_32f(state), ippStsNoErr);
    // Unlike free(), freeing a null state is reported as an error.
    EXPECT_EQ(ippsIIRFree_32f(nullptr), ippStsNullPtrErr);
    ExpectUntouched(b, "transforms");
}

}  // namespace
