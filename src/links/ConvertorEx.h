// ConvertorEx: turns a real into fixed-width text and keeps the last result.
#pragma once

#include <cstdint>
#include <string>

#include "links/EventLink.h"

namespace velmora {

class ConvertorEx {
public:
    std::uint8_t Mode = 0;       // selects the kind that Value answers (15: text)
    std::int32_t Width = 0;      // minimum width of the text
    std::int32_t Decimals = 0;   // digits after the point
    // Kept for the form that sets them; conversion does not use them.
    std::int32_t Digits = 0;
    std::string FillChar;
    std::string CurrencyWords[3];

    void convert(TData& v, std::uint16_t index);
    // Data output: the last result in the kind that Mode selects.
    void Value(TData& answer, std::uint16_t index);

    EventLink onResult;
    EventLink Data;

    const std::string& StoredText() const { return text_; }

private:
    std::string text_;
    std::int32_t integer_ = 0;
    double real_ = 0.0;
};

}  // namespace velmora
