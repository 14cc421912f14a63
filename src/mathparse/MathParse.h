// MathParse: the element that evaluates a formula over its arguments.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "links/EventLink.h"

namespace velmora {

namespace mathparse {
class Engine;
}

class MathParse {
public:
    enum ResultKind : std::uint8_t { rtInteger = 0, rtReal = 1 };
    // The longest formula that positions can address.
    static constexpr std::size_t kMaxFormulaLength = 32766;
    // Caption of the box that shows an error when onError is not linked.
    static constexpr std::string_view kMessageCaption = "String-Debug";

    MathParse();
    ~MathParse();
    MathParse(const MathParse&) = delete;
    MathParse& operator=(const MathParse&) = delete;

    // Settings, applied by the creator in this order.
    void SetArgCount(std::int32_t n);
    // Throws std::length_error for a text longer than kMaxFormulaLength bytes.
    void SetFormula(std::string_view text);
    void SetResultType(std::uint8_t type);
    void SetDefault(double value);
    void SetAngleMode(bool degrees);
    void SetFuncArg(std::int32_t k);

    // Input: the value becomes the last calc value, then one calculation runs.
    void calc(TData& v, std::uint16_t index);
    // Data output: the result in the kind of ResultType, or the error value.
    void Result(TData& answer, std::uint16_t index);

    EventLink onResult;
    EventLink onError;
    // Data input ArgK, k from 1 to ArgCount.
    EventLink& Arg(std::int32_t k);

    // Settings as applied.
    std::int32_t ArgCount() const;
    // The formula without its end marker.
    std::string_view Formula() const;

    // State after the last calculation.
    std::int16_t ErrorIndex() const;     // -1 none, 0 syntax, 1 calculation
    std::int16_t ErrorPosition() const;  // token start of the error, -1 when none
    double CurrentResult() const;
    // Head for the error index followed by line:column, in cp1251 bytes;
    // empty when the last calculation succeeded.
    std::string ErrorMessage() const;
    // The head of an error message (0 syntax, 1 calculation), cp1251 bytes.
    static std::string_view ErrorHead(int errorIndex);

private:
    std::unique_ptr<mathparse::Engine> engine_;
};

}  // namespace velmora
