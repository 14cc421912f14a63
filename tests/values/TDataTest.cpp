/*
 * Checks the TData value record: what the makers set and keep, how a kind is classified, how a
 * value converts to integer, real and text, and how values are linked into chains through Next.
 * The maker and conversion tests run tables of lambdas over records whose slots already hold other
 * content, so a slot wrongly written or read shows up. The chain tests link source values on the
 * stack, append copies of them to a destination and compare the walk over the result as text.
 * Copies made by AppendChain belong to the destination and go back through ReleaseChain, while the
 * sources stay with the test.
 */
#include "values/TData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>

#include "links/EventLink.h"
#include "values/FloatFault.h"

namespace velmora {
namespace {

// Only the addresses of these two providers matter: the tests compare the stored pointers and call
// neither Item nor Cell.
struct NullItems : ItemProvider {
    bool Item(const TData&, TData&) override { return false; }
};
struct NullCells : CellProvider {
    void Cell(std::int32_t, std::int32_t, TData&) override {}
};

// A record with every slot filled, so that a maker's effect on each shows.
TData FullRecord(const EventLink& link, TData& successor) {
    TData v;
    v.Kind = dtReal;
    v.IntValue = 11;
    v.TextValue = "kept";
    v.RealValue = 2.5;
    // The record only points at the caller's link and successor, so both must outlive it and its
    // copies.
    v.ContinueWith = &link;
    v.Next = &successor;
    return v;
}

TEST(TDataMakers, SetKindAndOnePayloadAndKeepTheOtherSlots) {
    const struct {
        const char* name;
        std::function<void(TData&)> make;
        std::uint8_t kind;
        std::int32_t intValue;
        const char* textValue;
        double realValue;
    } rows[] = {
        {"MakeNull", [](TData& v) { MakeNull(v); }, dtNull, 11, "kept", 2.5},
        {"MakeInteger", [](TData& v) { MakeInteger(v, -7); }, dtInteger, -7, "kept", 2.5},
        {"MakeText", [](TData& v) { MakeText(v, "new"); }, dtString, 11, "new", 2.5},
        {"MakeReal", [](TData& v) { MakeReal(v, -0.25); }, dtReal, 11, "kept", -0.25},
    };
    const EventLink link{};
    TData successor;
    for (const auto& row : rows) {
        TData v = FullRecord(link, successor);
        row.make(v);
        EXPECT_EQ(v.Kind, row.kind) << row.name;
        EXPECT_EQ(v.IntValue, row.intValue) << row.name;
        EXPECT_EQ(v.TextValue, row.textValue) << row.name;
        EXPECT_EQ(v.RealValue, row.realValue) << row.name;
        // A maker also takes the value out of its chain. The successor here is a stack object, so
        // the pointer must be dropped without freeing what it points to; a head that owns appended
        // copies therefore needs ReleaseChain before it is made anew.
        EXPECT_EQ(v.ContinueWith, nullptr) << row.name;
        EXPECT_EQ(v.Next, nullptr) << row.name;
    }
}

TEST(TDataMakers, ProviderMakersKeepTheScalarSlots) {
    const EventLink link{};
    TData successor;
    NullItems items;
    NullCells cells;

    TData v = FullRecord(link, successor);
    MakeArray(v, &items);
    EXPECT_EQ(v.Kind, dtArray);
    EXPECT_EQ(v.Items, &items);
    EXPECT_EQ(v.IntValue, 11);
    EXPECT_EQ(v.TextValue, "kept");
    EXPECT_EQ(v.Next, nullptr);
    EXPECT_EQ(v.ContinueWith, nullptr);

    // The record is already an array here, so this also covers changing from one provider kind to
    // another.
    MakeMatrix(v, &cells);
    EXPECT_EQ(v.Kind, dtMatrix);
    EXPECT_EQ(v.Cells, &cells);
    EXPECT_EQ(v.RealValue, 2.5);
}

TEST(TDataTests, KindPredicates) {
    const struct {
        std::uint8_t kind;
        bool null, integer, nullOrNoData;
    } rows[] = {
        {dtNull, true, false, true},       {dtInteger, false, true, false}, {dtString, false, false, false},
        {dtReal, false, false, false},     {dtArray, false, false, false},  {dtMatrix, false, false, false},
        {dtNoData, false, false, true},
    };
    for (const auto& row : rows) {
        TData v;
        v.Kind = row.kind;
        // The cast matters for the message: a std::uint8_t would be streamed as a character, not
        // as a number.
        EXPECT_EQ(IsNull(v), row.null) << int(row.kind);
        EXPECT_EQ(IsInteger(v), row.integer) << int(row.kind);
        EXPECT_EQ(IsNullOrNoData(v), row.nullOrNoData) << int(row.kind);
    }
}

// Copying a record copies the Next pointer, not the values behind it. Once ReleaseChain has run on
// one of two such heads, the other would be left pointing at freed values.
TEST(TDataCopy, CopyOfAChainHeadSharesTheRest) {
    TData second;
    MakeInteger(second, 2);
    TData head;
    MakeText(head, "one");
    head.Next = &second;
    const TData copy = head;
    EXPECT_EQ(copy.Kind, dtString);
    EXPECT_EQ(copy.TextValue, "one");
    EXPECT_EQ(copy.Next, &second);
}

// ---------------------------------------------------------------- conversions

TEST(TDataConversions, Table) {
    // The integer and real views read the same text by different rules. For "1,5" the integer
    // reading stops at the comma and gives 1, while the real reading skips it and gives 15; for "
    // 7" the leading space makes the integer 0 but the real 7.
    const struct {
        const char* name;
        std::function<void(TData&)> make;
        std::int32_t asInteger;
        double asReal;
        const char* asText;
    } rows[] = {
        {"null", [](TData& v) { MakeNull(v); }, 0, 0.0, ""},
        {"integer -90", [](TData& v) { MakeInteger(v, -90); }, -90, -90.0, "-90"},
        {"integer -3", [](TData& v) { MakeInteger(v, -3); }, -3, -3.0, "-3"},
        {"integer max", [](TData& v) { MakeInteger(v, 2147483647); }, 2147483647, 2147483647.0, "2147483647"},
        {"text 433", [](TData& v) { MakeText(v, "433"); }, 433, 433.0, "433"},
        {"text 1,5", [](TData& v) { MakeText(v, "1,5"); }, 1, 15.0, "1,5"},
        {"text space 7", [](TData& v) { MakeText(v, " 7"); }, 0, 7.0, " 7"},
        {"text 2.5", [](TData& v) { MakeText(v, "2.5"); }, 2, 2.5, "2.5"},
        {"text empty", [](TData& v) { MakeText(v, ""); }, 0, 0.0, ""},
        {"real 433", [](TData& v) { MakeReal(v, 433.0); }, 433, 433.0, "433"},
        {"real 1/3", [](TData& v) { MakeReal(v, 1.0 / 3.0); }, 0, 1.0 / 3.0, "0.333333333333333"},
        {"real -0", [](TData& v) { MakeReal(v, -0.0); }, 0, -0.0, "0"},
        // Other kinds convert as null, whatever their payload slots hold.
        {"array", [](TData& v) { v.Kind = dtArray; v.IntValue = 5; }, 0, 0.0, ""},
        {"matrix", [](TData& v) { v.Kind = dtMatrix; v.IntValue = 5; }, 0, 0.0, ""},
        {"no data", [](TData& v) { v.Kind = dtNoData; v.RealValue = 5; }, 0, 0.0, ""},
        {"unknown code 5", [](TData& v) { v.Kind = 5; v.TextValue = "5"; }, 0, 0.0, ""},
    };
    for (const auto& row : rows) {
        TData v;
        // The makers keep the slots they do not set, so these leftovers survive into the
        // conversions: the null row passes only if Kind decides and the 99s are ignored.
        v.IntValue = 99;
        v.TextValue = "99";
        v.RealValue = 99.0;
        row.make(v);
        const TData before = v;
        EXPECT_EQ(AsInteger(v), row.asInteger) << row.name;
        EXPECT_EQ(AsReal(v), row.asReal) << row.name;
        // EXPECT_EQ takes 0.0 and -0.0 as equal, so the sign needs its own check.
        EXPECT_EQ(std::signbit(AsReal(v)), std::signbit(row.asReal)) << row.name;
        EXPECT_EQ(AsText(v), row.asText) << row.name;
        // Conversions never change the value.
        EXPECT_EQ(v.Kind, before.Kind) << row.name;
        EXPECT_EQ(v.IntValue, before.IntValue) << row.name;
        EXPECT_EQ(v.TextValue, before.TextValue) << row.name;
        EXPECT_EQ(v.RealValue, before.RealValue) << row.name;
    }
}

// The real is first rounded to a 64-bit integer, halves going to the even neighbour, and then cut
// to its low 32 bits. So 4294967301, which is 2^32 + 5, gives 5, and -2147483649 wraps to
// 2147483647.
TEST(TDataConversions, AsIntegerOfRealRoundsToEvenAndKeepsLow32Bits) {
    const struct {
        double x;
        std::int32_t n;
    } rows[] = {
        {2.5, 2},
        {3.5, 4},
        {-2.5, -2},
        {-3.5, -4},
        {0.5, 0},
        {1.5, 2},
        {-0.5, 0},
        {2.4999999999999996, 2},
        {2.5000000000000004, 3},
        {4503599627370495.5, 0},  // 2^52 - 1/2 rounds to the even 2^52
        {4294967301.0, 5},
        {2147483648.0, -2147483647 - 1},
        {-2147483649.0, 2147483647},
        {4294967295.5, 0},        // 2^32, low bits zero
        {-9223372036854775808.0, 0},
        {9223372036854774784.0, -1024},  // largest real below 2^63
    };
    for (const auto& row : rows) {
        TData v;
        MakeReal(v, row.x);
        EXPECT_EQ(AsInteger(v), row.n) << std::hexfloat << row.x;
    }
}

TEST(TDataConversions, AsIntegerOutsideTheInt64RangeIsInvalidOperation) {
    // The first two rows are the nearest reals outside the range: 2^63 itself, and -2^63 - 2048,
    // the next real below -2^63, which still converts.
    const double rows[] = {9223372036854775808.0, -9223372036854777856.0, 1e300, -1e19};
    for (double x : rows) {
        TData v;
        MakeReal(v, x);
        try {
            const std::int32_t n = AsInteger(v);
            ADD_FAILURE() << x << " gave " << n << " without a fault";
        } catch (const FloatFault& fault) {
            EXPECT_EQ(fault.kind(), FloatFault::InvalidOperation) << x;
        }
    }
}

TEST(TDataConversions, AsRealOfATextBeyondTheRealRangeIsOverflow) {
    TData v;
    MakeText(v, "1e400");
    try {
        AsReal(v);
        ADD_FAILURE() << "no fault";
    } catch (const FloatFault& fault) {
        EXPECT_EQ(fault.kind(), FloatFault::Overflow);
    }
    // The integer and text views of the same record do not fail.
    EXPECT_EQ(AsInteger(v), 1);
    EXPECT_EQ(AsText(v), "1e400");
}

// ---------------------------------------------------------------- chains

// A source chain of stack values: a -> b -> c.
struct SourceChain {
    // The links point into the object itself, so a copied SourceChain would still lead into the
    // original. The values are members, not allocated, so ReleaseChain must not be run on them.
    TData a, b, c;
    SourceChain() {
        MakeInteger(a, 1);
        MakeText(b, "two");
        MakeReal(c, 3.0);
        a.Next = &b;
        b.Next = &c;
    }
};

// Walks a chain into a text such as "1,two,3", one AsText per value.
std::string Describe(const TData& head) {
    std::string text;
    for (const TData* v = &head; v != nullptr; v = v->Next) {
        if (!text.empty()) text += ',';
        // A null value converts to an empty text and would not be seen in the result, so it is
        // spelled out.
        text += IsNull(*v) ? std::string("null") : AsText(*v);
    }
    return text;
}

TEST(TDataChains, AppendToNullDestCopiesTheHeadIntoDest) {
    SourceChain src;
    TData dest;
    dest.IntValue = 77;
    // The result is the value that was last in dest before the copies were hung on, not the new
    // end of the chain. A null dest takes the head copy itself, so here that is dest.
    TData* const last = AppendChain(dest, src.a);
    EXPECT_EQ(last, &dest);
    EXPECT_EQ(Describe(dest), "1,two,3");
    // Copies, not the source values themselves.
    ASSERT_NE(dest.Next, nullptr);
    EXPECT_NE(dest.Next, &src.b);
    EXPECT_NE(dest.Next->Next, &src.c);
    EXPECT_EQ(dest.Next->Next->Next, nullptr);
    src.b.TextValue = "changed";
    EXPECT_EQ(Describe(dest), "1,two,3");
    // The source chain is left as it was.
    EXPECT_EQ(src.a.Next, &src.b);
    EXPECT_EQ(src.c.Next, nullptr);
    ReleaseChain(dest);
    EXPECT_EQ(dest.Next, nullptr);
    EXPECT_EQ(AsInteger(dest), 1);
}

TEST(TDataChains, AppendToNonNullDestGoesAfterItsLastValue) {
    SourceChain first;
    TData dest;
    AppendChain(dest, first.a);
    const TData* const oldLast = dest.Next->Next;

    SourceChain second;
    // Starting at second.b appends only "two" and 3; the value before it is not reached.
    TData* const last = AppendChain(dest, second.b);
    EXPECT_EQ(last, oldLast);
    EXPECT_EQ(Describe(dest), "1,two,3,two,3");
    ReleaseChain(dest);
}

TEST(TDataChains, AppendStopsAtTheFirstNullValueOfSrc) {
    SourceChain src;
    MakeNull(src.b);
    // MakeNull clears Next, so the link to c has to be set again afterwards; otherwise the chain
    // would simply end at b and the test would prove nothing.
    src.b.Next = &src.c;

    TData dest;
    MakeReal(dest, 0.5);
    TData* const last = AppendChain(dest, src.a);
    EXPECT_EQ(last, &dest);
    EXPECT_EQ(Describe(dest), "0.5,1");
    ReleaseChain(dest);

    // A null head is still copied into a null dest; the walk then goes on.
    TData nullHead;
    nullHead.Next = &src.c;
    TData other;
    EXPECT_EQ(AppendChain(other, nullHead), &other);
    EXPECT_EQ(Describe(other), "null,3");
    ReleaseChain(other);
}

TEST(TDataChains, ReleaseChainLeavesTheHeadAlone) {
    SourceChain src;
    TData dest;
    AppendChain(dest, src.a);
    // A text that differs from the source shows that the release neither resets nor refills the
    // head.
    dest.TextValue = "head text";
    ReleaseChain(dest);
    EXPECT_EQ(dest.Kind, dtInteger);
    EXPECT_EQ(dest.IntValue, 1);
    EXPECT_EQ(dest.TextValue, "head text");
    EXPECT_EQ(dest.Next, nullptr);
    ReleaseChain(dest);  // nothing left to free
    EXPECT_EQ(dest.Next, nullptr);
}

}  // namespace
}  // namespace velmora
