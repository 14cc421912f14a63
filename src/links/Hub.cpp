#include "links/Hub.h"

namespace velmora {

void Hub::SetOutCount(std::uint8_t n) { out_.resize(n); }

void Hub::in(TData& v, std::uint16_t /*index*/) {
    // Every output gets the value as it arrived here, whatever earlier chains
    // did. The link is copied too: a chain may relink or resize the outputs.
    const TData arrived = v;
    for (std::size_t i = 0; i < out_.size(); ++i) {
        const EventLink link = out_[i];
        FireCopy(link, arrived);
    }
}

}  // namespace velmora
