#include "links/ConvertorEx.h"

#include "values/NumberText.h"

namespace velmora {

void ConvertorEx::convert(TData& v, std::uint16_t /*index*/) {
    const double x = ReadAsReal(v, Data, 0.0);
    text_ = RealToFixedText(x, Width, Decimals);
    PassOnText(v, onResult, text_);
}

void ConvertorEx::Value(TData& answer, std::uint16_t /*index*/) {
    switch (Mode) {
    case 10:
        MakeReal(answer, real_);
        break;
    case 1: case 2: case 3: case 5: case 7: case 12:
        MakeInteger(answer, integer_);
        break;
    case 0: case 4: case 6: case 8: case 9: case 11: case 13: case 14: case 15: case 16:
        MakeText(answer, text_);
        break;
    default:
        break;  // no answer: the record stays as it was handed over
    }
}

}  // namespace velmora
