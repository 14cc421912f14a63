/*
 * Moves events from element to element and answers data reads, with a TData record as the carrier.
 * An input routine doesn't call the next element itself: PassOn and its variants mark the record
 * with the link to follow, and the loop in Fire acts on the mark once the routine has returned.
 * The Read functions ask a link and, where they have fallbacks, turn to a default or the incoming
 * event. Firing and asking do nothing while the shared linksActive flag is off.
 */
#include "links/EventLink.h"

namespace velmora {

namespace {
using detail::linksActive;

// The incoming event value is used up: it becomes its successor, or dtNull.
void Consume(TData& incoming) {
    // A null event ends its chain here: values queued behind it are dropped, not moved up.
    if (incoming.Kind == dtNull) incoming.Next = nullptr;
    if (incoming.Next != nullptr) {
        TData* next = incoming.Next;
        incoming = *next;
    } else {
        MakeNull(incoming);
    }
}

// Must run after Kind is assigned, since the assignment would wipe the mark. Only the link's
// address is stored, and Fire follows it after the routine has returned, so a link local to the
// routine won't do.
void Mark(TData& v, const EventLink& link) {
    v.Kind |= kContinuationMark;
    v.ContinueWith = &link;
}
}  // namespace

void ActivateLinks() { linksActive = true; }
void DeactivateLinks() { linksActive = false; }

void Fire(const EventLink& link, TData& v) {
    if (!linksActive) return;
    const EventLink* current = &link;
    while (current->Linked()) {
        current->routine(current->Target, v, current->Index);
        if ((v.Kind & kContinuationMark) == 0) return;
        // The mark shares Kind with the value's type, so it has to go before the next routine
        // compares Kind.
        v.Kind &= static_cast<std::uint8_t>(~kContinuationMark);
        current = v.ContinueWith;
        v.ContinueWith = nullptr;
    }
}

void FireCopy(const EventLink& link, const TData& v) {
    if (!linksActive || !link.Linked()) return;
    TData copy = v;
    Fire(link, copy);
}

void FireInteger(const EventLink& link, std::int32_t n) {
    if (!linksActive || !link.Linked()) return;
    TData v;
    MakeInteger(v, n);
    Fire(link, v);
}

void FireText(const EventLink& link, std::string_view s) {
    if (!linksActive || !link.Linked()) return;
    TData v;
    MakeText(v, s);
    Fire(link, v);
}

void FireNull(const EventLink& link) {
    if (!linksActive || !link.Linked()) return;
    TData v;
    Fire(link, v);
}

void PassOn(TData& v, const EventLink& link, const TData& w) {
    if (&v != &w) v = w;
    Mark(v, link);
}

void PassOnInteger(TData& v, const EventLink& link, std::int32_t n) {
    v.Kind = dtInteger;
    v.IntValue = n;
    v.Next = nullptr;
    Mark(v, link);
}

void PassOnReal(TData& v, const EventLink& link, double x) {
    v.Kind = dtReal;
    v.RealValue = x;
    v.Next = nullptr;
    Mark(v, link);
}

void PassOnText(TData& v, const EventLink& link, std::string_view s) {
    v.Kind = dtString;
    v.TextValue.assign(s.data(), s.size());
    v.Next = nullptr;
    Mark(v, link);
}

// Two unlinked reads without defaults split a chain: for 5 followed by 7, the first returns 5 and
// leaves 7, the second returns 7 and leaves dtNull.
TData ReadValue(TData& incoming, const EventLink& link, const TData* deflt) {
    if (link.Linked()) {
        TData answer;
        AskLink(link, answer);
        answer.Next = nullptr;
        if (answer.Kind != dtNoData) return answer;
    }
    if (deflt != nullptr && deflt->Kind != dtNull) return *deflt;
    TData result = incoming;
    result.Next = nullptr;
    Consume(incoming);
    return result;
}

double ReadAsReal(TData& incoming, const EventLink& link, double deflt) {
    if (link.Linked()) {
        TData answer;
        AskLink(link, answer);
        if (answer.Kind != dtNoData) return AsReal(answer);
    }
    // Zero counts as no default, so the 0.0 that ConvertorEx passes lets the event's value
    // through.
    if (deflt != 0.0 || incoming.Kind == dtNull) return deflt;
    const double result = AsReal(incoming);
    Consume(incoming);
    return result;
}

std::string ReadAsText(TData& incoming, const EventLink& link, std::string_view deflt) {
    if (link.Linked()) {
        TData answer;
        AskLink(link, answer);
        if (answer.Kind != dtNoData) return AsText(answer);
    }
    if (!deflt.empty() || incoming.Kind == dtNull) return std::string(deflt);
    std::string result = AsText(incoming);
    Consume(incoming);
    return result;
}

std::int32_t ReadAsInteger(const EventLink& link) {
    TData answer;
    AskLink(link, answer);
    return AsInteger(answer);
}

void ReadOrNoData(TData& answer, const EventLink& link) {
    if (!link.Linked()) {
        answer.Kind = dtNoData;
    } else if (!linksActive) {
        answer = TData();  // inert links answer dtNull, not the question
    } else {
        // The record is both question and answer: a routine that writes nothing leaves the
        // caller's question standing as the answer.
        AskLink(link, answer);
    }
}

ItemProvider* ReadArray(const EventLink& link) {
    if (!link.Linked()) return nullptr;
    TData answer;
    AskLink(link, answer);
    return answer.Kind == dtArray ? answer.Items : nullptr;
}

CellProvider* ReadMatrix(const EventLink& link) {
    if (!link.Linked()) return nullptr;
    TData answer;
    AskLink(link, answer);
    return answer.Kind == dtMatrix ? answer.Cells : nullptr;
}

}  // namespace velmora
