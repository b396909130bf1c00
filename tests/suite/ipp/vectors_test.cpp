// Element-wise primitives: argument order, in-place forms, thresholds and the warnings that accompany a result.
#include "suite/ipp/jov_ipp.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Floats = std::vector<Ipp32f>;
using Binary = std::function<IppStatus(const Ipp32f*, const Ipp32f*, Ipp32f*, int)>;

// Here a is src1 and b is src2. Subtraction and division run backwards from the argument order: 10
// - 2 = 8 and 10 / 2 = 5 for the first elements. The expected values are exact in binary, so whole
// vectors can be compared with equality.
TEST(Vectors, TwoOperandsTakeTheDocumentedOrder) {
    const Floats a = {2, 4, -8};
    const Floats b = {10, 2, 4};
    const std::tuple<const char*, Binary, Floats> cases[] = {
        {"Add", ippsAdd_32f, {12, 6, -4}},
        {"Sub is src2 - src1", ippsSub_32f, {8, -2, 12}},
        {"Mul", ippsMul_32f, {20, 8, -32}},
        {"Div is src2 / src1", ippsDiv_32f, {5, 0.5, -0.5}},
    };
    for (const auto& [name, op, expected] : cases) {
        Floats dst(3);
        EXPECT_EQ(op(a.data(), b.data(), dst.data(), 3), ippStsNoErr) << name;
        EXPECT_EQ(dst, expected) << name;
    }
}

TEST(Vectors, InPlaceFormsActOnTheSecondOperand) {
    const Floats src = {2, 4};
    // The second argument is both the left operand and the destination: subtracting {2, 4} from
    // {10, 20} leaves {8, 16}.
    const std::tuple<const char*, std::function<IppStatus(const Ipp32f*, Ipp32f*, int)>, Floats> cases[] = {
        {"Add_I", ippsAdd_32f_I, {12, 24}},
        {"Sub_I is srcDst - src", ippsSub_32f_I, {8, 16}},
        {"Mul_I", ippsMul_32f_I, {20, 80}},
    };
    for (const auto& [name, op, expected] : cases) {
        // Made anew for each case, because the call overwrites its operand and the next case again
        // starts from {10, 20}.
        Floats srcDst = {10, 20};
        EXPECT_EQ(op(src.data(), srcDst.data(), 2), ippStsNoErr) << name;
        EXPECT_EQ(srcDst, expected) << name;
    }
}

TEST(Vectors, ConstantsApplyFromTheRight) {
    const Floats src = {6, -3};
    // Each row pairs the form with a separate destination and the in-place form, and both must
    // give the same result. With the constant 2, -3 becomes -5 by SubC and -1.5 by DivC.
    const std::tuple<const char*, std::function<IppStatus(const Ipp32f*, Ipp32f, Ipp32f*, int)>,
                     std::function<IppStatus(Ipp32f, Ipp32f*, int)>, Floats>
        cases[] = {
            {"AddC", ippsAddC_32f, ippsAddC_32f_I, {8, -1}},
            {"SubC is src - val", ippsSubC_32f, ippsSubC_32f_I, {4, -5}},
            {"MulC", ippsMulC_32f, ippsMulC_32f_I, {12, -6}},
            {"DivC is src / val", ippsDivC_32f, ippsDivC_32f_I, {3, -1.5}},
        };
    for (const auto& [name, op, inPlace, expected] : cases) {
        Floats dst(2);
        EXPECT_EQ(op(src.data(), 2, dst.data(), 2), ippStsNoErr) << name;
        EXPECT_EQ(dst, expected) << name;
        // The in-place form works on a copy, as src has to serve the remaining rows.
        Floats srcDst = src;
        EXPECT_EQ(inPlace(2, srcDst.data(), 2), ippStsNoErr) << name;
        EXPECT_EQ(srcDst, expected) << name;
    }
}

TEST(Vectors, NormalizeSubtractsThenDivides) {
    const Floats src = {1, 3, 5};
    Floats dst(3);
    // The last two arguments are the value subtracted and then the divisor: (5 - 1) / 2 = 2.
    // Dividing first would give 1.5 for that element.
    EXPECT_EQ(ippsNormalize_32f(src.data(), dst.data(), 3, 1, 2), ippStsNoErr);
    EXPECT_EQ(dst, (Floats{0, 1, 2}));
    // A zero constant divisor is an error, unlike a zero element inside a divisor vector, which
    // gives a warning and a result. The last check shows that neither failing call touched the
    // earlier output.
    EXPECT_EQ(ippsNormalize_32f(src.data(), dst.data(), 3, 0, 0), ippStsDivByZeroErr);
    EXPECT_EQ(ippsDivC_32f_I(0, dst.data(), 3), ippStsDivByZeroErr);
    EXPECT_EQ(dst, (Floats{0, 1, 2}));
}

TEST(Vectors, ThresholdReplacesOnlyTheStrictSide) {
    const Floats src = {-2, 1, 2, 3, 5};
    // The level is 2. Less raises -2 and 1 to it, Greater lowers 3 and 5 to it, and the values on
    // the other side pass through.
    const std::tuple<IppCmpOp, Floats> cases[] = {
        {ippCmpLess, {2, 2, 2, 3, 5}},
        {ippCmpGreater, {-2, 1, 2, 2, 2}},
    };
    for (const auto& [relation, expected] : cases) {
        Floats dst(5);
        EXPECT_EQ(ippsThreshold_32f(src.data(), dst.data(), 5, 2, relation), ippStsNoErr) << relation;
        EXPECT_EQ(dst, expected) << relation;
    }
    // The fill value 7 occurs neither in src nor as the level, so a write by the refused call
    // would show.
    Floats dst(5, 7);
    EXPECT_EQ(ippsThreshold_32f(src.data(), dst.data(), 5, 2, ippCmpEq), ippStsBadArgErr);
    EXPECT_EQ(dst, Floats(5, 7));
}

TEST(Vectors, FunctionsOfOneElement) {
    // Each call works on the output of the one before, so the order matters. Taking absolute
    // values first makes the elements positive, which lets the root undo the square and keeps the
    // logarithm within its domain.
    Floats values = {-3, 0.25, 4};
    EXPECT_EQ(ippsAbs_32f(values.data(), values.data(), 3), ippStsNoErr);
    EXPECT_EQ(values, (Floats{3, 0.25, 4}));
    EXPECT_EQ(ippsSqr_32f_I(values.data(), 3), ippStsNoErr);
    EXPECT_EQ(values, (Floats{9, 0.0625, 16}));
    EXPECT_EQ(ippsSqrt_32f_I(values.data(), 3), ippStsNoErr);
    EXPECT_EQ(values, (Floats{3, 0.25, 4}));
    EXPECT_EQ(ippsLn_32f_I(values.data(), 3), ippStsNoErr);
    // Logarithm and exponential round, so from here on the comparison allows a few units in the
    // last place.
    EXPECT_FLOAT_EQ(values[0], std::log(3.0f));
    EXPECT_EQ(ippsExp_32f_I(values.data(), 3), ippStsNoErr);
    EXPECT_FLOAT_EQ(values[0], 3);
    EXPECT_FLOAT_EQ(values[1], 0.25f);
}

TEST(Vectors, OutOfDomainGivesAWarningAndIeeeValues) {
    Floats root = {-1, 4};
    // A warning status does not stop the work: the element after the negative one still gets its
    // root. NaN is unequal even to itself, hence the isnan check.
    EXPECT_EQ(ippsSqrt_32f_I(root.data(), 2), ippStsSqrtNegArg);
    EXPECT_TRUE(std::isnan(root[0]));
    EXPECT_EQ(root[1], 2);

    Floats log = {0, 1};
    EXPECT_EQ(ippsLn_32f_I(log.data(), 2), ippStsLnZeroArg);
    EXPECT_EQ(log[0], -INFINITY);

    // The divisor goes first, as in the ordered operands above: 1 / 0 gives infinity and 4 / 2
    // gives 2.
    const Floats divisor = {0, 2};
    const Floats dividend = {1, 4};
    Floats quotient(2);
    EXPECT_EQ(ippsDiv_32f(divisor.data(), dividend.data(), quotient.data(), 2), ippStsDivByZero);
    EXPECT_EQ(quotient, (Floats{INFINITY, 2}));
}

TEST(Vectors, ConversionsKeepTheValue) {
    const Ipp8u bytes[] = {0, 255};
    const Ipp16s shorts[] = {-32768, 32767};
    // This is 2 to the power 24, up to which a float holds every integer exactly; 16777217 would
    // already be rounded.
    const Ipp32s ints[] = {-16777216, 16777216};
    Floats dst(2);
    EXPECT_EQ(ippsConvert_8u32f(bytes, dst.data(), 2), ippStsNoErr);
    EXPECT_EQ(dst, (Floats{0, 255}));
    EXPECT_EQ(ippsConvert_16s32f(shorts, dst.data(), 2), ippStsNoErr);
    EXPECT_EQ(dst, (Floats{-32768, 32767}));
    EXPECT_EQ(ippsConvert_32s32f(ints, dst.data(), 2), ippStsNoErr);
    EXPECT_EQ(dst, (Floats{-16777216, 16777216}));
    std::vector<Ipp64f> wide(2);
    const Floats narrow = {0.1f, -3};
    EXPECT_EQ(ippsConvert_32f64f(narrow.data(), wide.data(), 2), ippStsNoErr);
    // The float nearest to 0.1 differs from the double nearest to it, so the expected value is the
    // widened float and not the literal 0.1.
    EXPECT_EQ(wide[0], static_cast<double>(0.1f));
    EXPECT_EQ(ippsConvert_64f32f(wide.data(), dst.data(), 2), ippStsNoErr);
    EXPECT_EQ(dst, narrow);
}

TEST(Memory, BuffersAreAlignedAndSizedInElements) {
    Ipp32f* floats = ippsMalloc_32f(1000);
    Ipp32fc* complex = ippsMalloc_32fc(3);
    Ipp64f* doubles = ippsMalloc_64f(5);
    for (const void* p : {static_cast<void*>(floats), static_cast<void*>(complex), static_cast<void*>(doubles)}) {
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 64, 0u);
    }
    // Filling all 1000 elements and reading the last one fits a count given in elements; 1000
    // bytes would hold just 250 floats.
    EXPECT_EQ(ippsSet_32f(1.5f, floats, 1000), ippStsNoErr);
    EXPECT_EQ(floats[999], 1.5f);
    EXPECT_EQ(ippsZero_64f(doubles, 5), ippStsNoErr);
    EXPECT_EQ(doubles[4], 0);
    // A count of zero or below gives a null pointer, and ippsFree is called with null further
    // down.
    EXPECT_EQ(ippsMalloc_32f(0), nullptr);
    EXPECT_EQ(ippsMalloc_64f(-1), nullptr);
    ippsFree(floats);
    ippsFree(complex);
    ippsFree(doubles);
    ippsFree(nullptr);
}

}  // namespace
