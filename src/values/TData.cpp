/*
 * Fills, converts and chains value records. The makers go through ResetKind, which drops Next
 * without freeing it, so a head that owns a chain needs ReleaseChain first. Conversions read just
 * the slot that Kind selects; kinds without a conversion give 0 or empty text. AppendChain
 * allocates the nodes that ReleaseChain deletes.
 */
#include "values/TData.h"

#include <cmath>
#include <cstdint>

#include "values/arithmetic/Extended.h"
#include "values/FloatFault.h"
#include "values/NumberText.h"

namespace velmora {

void MakeNull(TData& v) { ResetKind(v, dtNull); }

void MakeInteger(TData& v, std::int32_t n) {
    ResetKind(v, dtInteger);
    v.IntValue = n;
}

void MakeText(TData& v, std::string_view s) {
    ResetKind(v, dtString);
    v.TextValue.assign(s.data(), s.size());
}

// Stores the bare pointer without taking ownership, so the provider must outlive the value and its
// copies.
void MakeArray(TData& v, ItemProvider* items) {
    ResetKind(v, dtArray);
    v.Items = items;
}

void MakeMatrix(TData& v, CellProvider* cells) {
    ResetKind(v, dtMatrix);
    v.Cells = cells;
}

std::int32_t AsInteger(const TData& v) {
    switch (v.Kind) {
    case dtInteger: return v.IntValue;
    case dtString: return TextToInt(v.TextValue);
    // Keeps the low 32 bits of the rounded value: 4294967297.0 gives 1.
    case dtReal: return static_cast<std::int32_t>(static_cast<std::uint32_t>(RoundToInt64(Extended(v.RealValue))));
    default: return 0;
    }
}

double AsReal(const TData& v) {
    switch (v.Kind) {
    case dtInteger: return v.IntValue;
    case dtString: return TextToReal(v.TextValue);
    case dtReal: return v.RealValue;
    default: return 0.0;
    }
}

std::string AsText(const TData& v) {
    switch (v.Kind) {
    case dtInteger: return IntToText(v.IntValue);
    case dtString: return v.TextValue;
    case dtReal: return RealToText(v.RealValue);
    default: return std::string();
    }
}

TData* AppendChain(TData& dest, const TData& src) {
    TData* last = &dest;
    const TData* from = &src;
    if (dest.Kind != dtNull) {
        while (last->Next != nullptr) last = last->Next;
    } else {
        const TData* rest = src.Next;
        dest = src;
        // The assignment copied src's Next too; unless cleared, dest would share src's nodes and
        // ReleaseChain would delete them.
        dest.Next = nullptr;
        from = rest;
    }
    // For A, B with C appended this is B, whose Next then leads to the new part; for a null dest
    // it is dest itself, now holding src's first value.
    TData* const before = last;
    for (; from != nullptr && from->Kind != dtNull; from = from->Next) {
        TData* copy = new TData(*from);
        copy->Next = nullptr;
        last->Next = copy;
        last = copy;
    }
    return before;
}

void ReleaseChain(TData& head) {
    TData* item = head.Next;
    head.Next = nullptr;
    while (item != nullptr) {
        // Read before the delete, which ends the node holding the link.
        TData* next = item->Next;
        delete item;
        item = next;
    }
}

}  // namespace velmora
