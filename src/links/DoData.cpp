#include "links/DoData.h"

namespace velmora {

void DoData::emit(TData& v, std::uint16_t /*index*/) {
    // The trigger's own value is discarded, so it can never stand in for Data.
    MakeNull(v);
    const TData value = ReadValue(v, Data, &StoredData);
    PassOn(v, onData, value);
}

}  // namespace velmora
