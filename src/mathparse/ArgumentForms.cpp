// The argument forms that reach into what an argument link answers: items of
// an array, cells of a matrix, calls with a list of values, and names that no
// built-in function matches, answered by the link of argument FuncArg.
#include <cstdint>

#include "mathparse/Engine.h"
#include "mathparse/ExtendedMath.h"

namespace velmora::mathparse {

namespace {

// A value chain handed to a link with ReadOrNoData. It frees the values it
// allocated itself, also when a failure intervenes and whatever the answering
// element wrote over the head; a chain that the answer brings belongs to the
// element that answered.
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

}  // namespace

// item ::= "[" expression ["," expression] "]"
double Engine::argumentItem(std::int32_t k) {
    const EventLink& link = links[k - 1];
    const double i = parseExpression();
    if (is(opComma)) {
        CellProvider* cells = ReadMatrix(link);
        checkReentry();
        if (cells == nullptr) raise(ErrorKind::Calculation);
        const double j = parseExpression();
        expect(opCloseIndex);
        const auto row = static_cast<std::int32_t>(static_cast<std::uint32_t>(RoundToInt64(i)));
        const auto column = static_cast<std::int32_t>(static_cast<std::uint32_t>(RoundToInt64(j)));
        TData cell;
        cells->Cell(row, column, cell);
        checkReentry();
        if (cell.Kind == dtNull) raise(ErrorKind::Calculation);
        const double value = AsReal(cell);
        tok.nextToken();
        return value;
    }
    ItemProvider* items = ReadArray(link);
    checkReentry();
    if (items == nullptr) raise(ErrorKind::Calculation);
    expect(opCloseIndex);
    TData index;
    MakeReal(index, i);
    TData item;
    const bool found = items->Item(index, item);
    checkReentry();
    if (!found) raise(ErrorKind::Calculation);
    const double value = AsReal(item);
    tok.nextToken();
    return value;
}

// call ::= "(" expression { "," expression } ")"
double Engine::argumentCall(std::int32_t k) {
    ValueList list;
    do {
        list.Append(parseExpression());
    } while (is(opComma));
    expect(opClose);
    list.Ask(links[k - 1]);
    checkReentry();
    if (IsNullOrNoData(list.head)) raise(ErrorKind::Calculation);
    const double value = AsReal(list.head);
    tok.nextToken();
    return value;
}

// external ::= name [ "(" expression { "," expression } ")" ]
double Engine::externalFunction() {
    if (funcArg < 1 || funcArg > argCount) raise(ErrorKind::Syntax);
    ValueList list;
    list.AppendName(tok.raw());
    const std::int16_t nameStart = tok.start();
    tok.nextToken();
    const bool bracketed = is(opOpen);
    if (bracketed) {
        do {
            list.Append(parseExpression());
        } while (is(opComma));
        expect(opClose);
    }
    list.Ask(links[funcArg - 1]);
    checkReentry();
    if (IsNullOrNoData(list.head)) Raise(ErrorKind::Syntax, nameStart);
    const double value = AsReal(list.head);
    if (bracketed) tok.nextToken();
    return value;
}

}  // namespace velmora::mathparse
