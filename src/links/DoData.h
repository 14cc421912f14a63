// DoData: emits a stored value (or the answer of its Data input) when triggered.
#pragma once

#include "links/EventLink.h"

namespace velmora {

class DoData {
public:
    TData StoredData;  // emitted while Data is unlinked, when not dtNull

    void emit(TData& v, std::uint16_t index);

    EventLink onData;
    EventLink Data;
};

}  // namespace velmora
