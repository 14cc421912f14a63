// The value record carried by every event and every data read between elements.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace velmora {

// Kind codes of a value. Bit 7 of Kind is the continuation mark used while an
// input hands its event on (see EventLink.h); it is never set on a value at rest.
enum DataKind : std::uint8_t {
    dtNull = 0,
    dtInteger = 1,
    dtString = 2,
    dtReal = 7,
    dtArray = 13,
    dtMatrix = 16,
    dtNoData = 21,
};

constexpr std::uint8_t kContinuationMark = 0x80;

struct EventLink;
struct TData;

// Answers items of a dtArray value: fills `answer` with the item at `index`
// and reports whether there was one.
class ItemProvider {
public:
    virtual bool Item(const TData& index, TData& answer) = 0;

protected:
    ~ItemProvider() = default;
};

// Answers cells of a dtMatrix value: fills `answer` with cell (i, j), or leaves it dtNull.
class CellProvider {
public:
    virtual void Cell(std::int32_t i, std::int32_t j, TData& answer) = 0;

protected:
    ~CellProvider() = default;
};

// The payload slots are independent: a maker sets Kind and the one slot it
// names and leaves the others alone. Copies are plain value copies; Next and
// ContinueWith are copied as references, so a copy of a chain head shares the rest.
struct TData {
    std::uint8_t Kind = dtNull;
    std::int32_t IntValue = 0;
    std::string TextValue;
    double RealValue = 0.0;
    const EventLink* ContinueWith = nullptr;
    TData* Next = nullptr;
    // The provider behind a dtArray or dtMatrix value. A 64-bit pointer does
    // not fit the 32-bit IntValue, so providers travel in slots of their own.
    ItemProvider* Items = nullptr;
    CellProvider* Cells = nullptr;
};

void MakeNull(TData& v);
void MakeInteger(TData& v, std::int32_t n);
void MakeText(TData& v, std::string_view s);
// What every Make* below does first: the kind set, the record alone.
inline void ResetKind(TData& v, std::uint8_t kind) {
    v.Kind = kind;
    v.ContinueWith = nullptr;
    v.Next = nullptr;
}
// Inline: the formula engine makes a real of every argument it reads.
inline void MakeReal(TData& v, double x) {
    ResetKind(v, dtReal);
    v.RealValue = x;
}
void MakeArray(TData& v, ItemProvider* items);
void MakeMatrix(TData& v, CellProvider* cells);

inline bool IsNull(const TData& v) { return v.Kind == dtNull; }
inline bool IsInteger(const TData& v) { return v.Kind == dtInteger; }
inline bool IsNullOrNoData(const TData& v) { return v.Kind == dtNull || v.Kind == dtNoData; }

// Conversions; they never change the value. AsInteger of a real whose rounded
// value lies outside the 64-bit range, and AsReal of a text beyond the real
// range, throw FloatFault.
std::int32_t AsInteger(const TData& v);
double AsReal(const TData& v);
std::string AsText(const TData& v);

// Appends copies of the chain `src` (up to its end or its first dtNull value)
// to the chain `dest`; returns the value that was last in `dest` before.
TData* AppendChain(TData& dest, const TData& src);
// Frees every value after `head` and clears head.Next.
void ReleaseChain(TData& head);

}  // namespace velmora
