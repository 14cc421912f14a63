/*
 * Decides whether text is a number by walking a lower-cased copy once from left to right. Each
 * grammar step moves one shared cursor forward, so the steps must run in grammar order, and the
 * text passes only if the cursor finishes at its end. Unfinished input is judged by the same check
 * with a zero added.
 */
#include "calculator/NumberFilter.h"

#include <cstddef>

namespace velmora {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// A scan over the folded text; each step consumes what it recognises.
class NumberScan {
public:
    explicit NumberScan(std::string_view t) : t_(t) {}

    bool AtEnd() const { return i_ == t_.size(); }
    bool Peek(char c) const { return i_ < t_.size() && t_[i_] == c; }
    bool PeekDigit(std::size_t ahead = 0) const { return i_ + ahead < t_.size() && IsDigit(t_[i_ + ahead]); }
    bool Take(char c) {
        if (!Peek(c)) return false;
        ++i_;
        return true;
    }
    void TakeSign() {
        if (!Take('+')) Take('-');
    }
    void SkipBlanks() {
        while (i_ < t_.size() && IsBlank(t_[i_])) ++i_;
    }
    void SkipDigits() {
        while (PeekDigit()) ++i_;
    }

    // mantissa: digits ["." digits*] | "." digits+
    bool Mantissa() {
        if (PeekDigit()) {
            SkipDigits();
            if (Take('.')) SkipDigits();
            return true;
        }
        // A point needs a digit after it when none came before: ".5" passes, "." alone does not.
        if (Peek('.') && PeekDigit(1)) {
            ++i_;
            SkipDigits();
            return true;
        }
        return false;
    }

    // exponent: "e" blanks [sign] blanks digits+
    bool Exponent() {
        // The result can be ignored because the caller has already seen the "e".
        Take('e');
        SkipBlanks();
        TakeSign();
        SkipBlanks();
        if (!PeekDigit()) return false;
        SkipDigits();
        return true;
    }

private:
    std::string_view t_;
    std::size_t i_ = 0;
};

}  // namespace

std::string FoldNumberText(std::string_view text) {
    std::string folded(text);
    for (char& c : folded) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return folded;
}

// number: [sign] mantissa blanks [exponent] end
bool IsNumberText(std::string_view text) {
    const std::string folded = FoldNumberText(text);
    // The scan only views the folded string, which must therefore outlive it.
    NumberScan scan(folded);
    if (scan.AtEnd()) return false;
    scan.TakeSign();
    if (!scan.Mantissa()) return false;
    scan.SkipBlanks();
    if (scan.Peek('e') && !scan.Exponent()) return false;
    return scan.AtEnd();
}

NumberTextJudgement JudgeNumberText(std::string_view text) {
    if (IsNumberText(text)) return NumberTextJudgement::Accepted;
    std::string extended(text);
    // For example, "-" becomes "-0" and "1e" becomes "1e0", so both are Partial, as is empty text;
    // "1e5 " becomes "1e5 0" and is Rejected.
    extended += '0';
    return IsNumberText(extended) ? NumberTextJudgement::Partial : NumberTextJudgement::Rejected;
}

}  // namespace velmora
