// Hub: funnels several triggers into ordered outputs.
#pragma once

#include <cstdint>
#include <vector>

#include "links/EventLink.h"

namespace velmora {

class Hub {
public:
    void SetInCount(std::uint8_t n) { inCount_ = n; }
    std::uint8_t InCount() const { return inCount_; }
    // Resizes the output table; new outputs start unlinked.
    void SetOutCount(std::uint8_t n);
    std::uint8_t OutCount() const { return static_cast<std::uint8_t>(out_.size()); }

    // Input in0, in1, ...: fires a copy of the value on every output in turn.
    void in(TData& v, std::uint16_t index);
    // Output out<i>.
    EventLink& out(std::size_t i) { return out_.at(i); }

private:
    std::uint8_t inCount_ = 0;
    std::vector<EventLink> out_;
};

}  // namespace velmora
