// Links between elements: firing outputs, handing events on, reading data inputs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "values/TData.h"

namespace velmora {

// An input routine (target, event value, point index) or a data-output
// routine (target, answer, point index).
using Routine = void (*)(void* target, TData& value, std::uint16_t index);

// One output or data input of an element; linked when Routine is set.
struct EventLink {
    Routine routine = nullptr;
    void* Target = nullptr;
    std::uint16_t Index = 0;

    bool Linked() const { return routine != nullptr; }
};

inline EventLink MakeLink(std::uint16_t index, Routine routine, void* target) {
    return EventLink{routine, target, index};
}

namespace detail {
template <auto Method>
struct MethodRoutine;

template <class T, void (T::*Method)(TData&, std::uint16_t)>
struct MethodRoutine<Method> {
    static void Call(void* target, TData& value, std::uint16_t index) {
        (static_cast<T*>(target)->*Method)(value, index);
    }
};
}  // namespace detail

// MakeLink<&Hub::in>(1, hub): a link to a member routine of an element.
template <auto Method, class T>
EventLink MakeLink(std::uint16_t index, T& target) {
    return EventLink{&detail::MethodRoutine<Method>::Call, &target, index};
}

// Links are inert until ActivateLinks: firing returns at once and linked reads
// answer dtNull. DeactivateLinks makes them inert again (used when a network is
// torn down, and by tests that build several networks in one process).
void ActivateLinks();
void DeactivateLinks();
namespace detail {
// Whether links are active; set only by ActivateLinks and DeactivateLinks.
// Inline, so that a read asks one byte rather than calling out.
inline bool linksActive = false;
}  // namespace detail
inline bool LinksActive() { return detail::linksActive; }

// Fires `link` with v itself; each input along the chain may hand the event
// on (PassOn...), and the loop here delivers it, so the stack stays flat.
void Fire(const EventLink& link, TData& v);
void FireCopy(const EventLink& link, const TData& v);
void FireInteger(const EventLink& link, std::int32_t n);
void FireText(const EventLink& link, std::string_view s);
void FireNull(const EventLink& link);

// Used at the end of an input routine on the record it received: when the
// routine returns, `link` is fired with the record.
void PassOn(TData& v, const EventLink& link, const TData& w);
void PassOnInteger(TData& v, const EventLink& link, std::int32_t n);
void PassOnReal(TData& v, const EventLink& link, double x);
void PassOnText(TData& v, const EventLink& link, std::string_view s);

// Asks the data output behind `link` with `answer` (nothing when inert or unlinked).
// Inline: it is the call out of every argument read.
inline void AskLink(const EventLink& link, TData& answer) {
    if (detail::linksActive && link.Linked()) link.routine(link.Target, answer, link.Index);
}

// Data reads with their fallbacks: the linked answer (unless dtNoData), else
// the default when given and not null/zero/empty, else the incoming event
// value, which the read consumes (it becomes its successor, or dtNull).
TData ReadValue(TData& incoming, const EventLink& link, const TData* deflt = nullptr);
double ReadAsReal(TData& incoming, const EventLink& link, double deflt);
std::string ReadAsText(TData& incoming, const EventLink& link, std::string_view deflt);
std::int32_t ReadAsInteger(const EventLink& link);
// Asks with the caller's record as it is; marks it dtNoData when unlinked.
// Before ActivateLinks a linked read answers dtNull, as every read does.
void ReadOrNoData(TData& answer, const EventLink& link);
ItemProvider* ReadArray(const EventLink& link);
CellProvider* ReadMatrix(const EventLink& link);

}  // namespace velmora
