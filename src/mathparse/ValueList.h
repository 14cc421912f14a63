// The value chain that an argument call or an external function hands to a
// link with ReadOrNoData: the name (for an external function) and the values
// as dtReal records, in their order.
#pragma once

#include <string_view>

#include "links/EventLink.h"
#include "values/TData.h"

namespace velmora::mathparse {

// It frees the values it allocated itself, also when a failure intervenes and
// whatever the answering element wrote over the head; a chain that the answer
// brings belongs to the element that answered.
class ValueList {
public:
    ValueList() = default;
    ValueList(const ValueList&) = delete;
    ValueList& operator=(const ValueList&) = delete;
    ~ValueList() {
        TData* item = asked_ ? own_ : head.Next;
        while (item != nullptr) {
            TData* next = item->Next;
            delete item;
            item = next;
        }
    }

    void Append(double x) {
        TData value;
        MakeReal(value, x);
        if (head.Kind == dtNull) {
            AppendChain(head, value);
            last_ = &head;
        } else {
            AppendChain(*last_, value);
            last_ = last_->Next;
        }
    }

    void AppendName(std::string_view name) {
        MakeText(head, name);
        last_ = &head;
    }

    // Asks the link with the chain; the answer replaces the head.
    void Ask(const EventLink& link) {
        own_ = head.Next;
        asked_ = true;
        ReadOrNoData(head, link);
    }

    TData head;

private:
    TData* last_ = nullptr;
    TData* own_ = nullptr;
    bool asked_ = false;
};

}  // namespace velmora::mathparse
