/*
 * Drives a HistorySearch through scripted keystrokes over a fixed list of lines and checks the
 * line found and the match position after each one. The table-driven test keeps one search per
 * case, so a step builds on the pattern and place left by the steps before it. The second test
 * restarts one object after Stop to show that neither the pattern nor the place carries over.
 */
#include "tools/HistorySearch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora {
namespace {

// Offsets count bytes of UTF-8, where each Cyrillic letter takes two: in "Жара+1" the plus is at 8
// and the last digit at 9.
const std::vector<std::string> kLines = {"Жара+1", "2+2", "1 + Жара", "жук", "sin(30)"};  // newest first

// Each step, then the line found ("" for none) and where the pattern starts.
struct Step {
    enum { Type, Older, Erase } what;
    std::string character;
    std::string line;
    std::size_t offset;
};

TEST(HistorySearch, FindsAnyCharacterFromTheNewestLineOn) {
    const std::vector<std::pair<std::string, std::vector<Step>>> cases = {
        {"Cyrillic",
         {{Step::Type, "Ж", "Жара+1", 0},
          {Step::Older, "", "1 + Жара", 4},
          {Step::Older, "", "1 + Жара", 4},  // nothing older: it stays
          {Step::Type, "а", "1 + Жара", 4}}},
        {"narrowing moves on",
         {{Step::Type, "+", "Жара+1", 8}, {Step::Type, "2", "2+2", 1}}},
        {"case matters",
         {{Step::Type, "ж", "жук", 0}}},
        {"erasing searches from the newest again",
         {{Step::Type, "1", "Жара+1", 9},
          {Step::Type, " ", "1 + Жара", 0},
          {Step::Erase, "", "Жара+1", 9}}},
        {"no match",
         {{Step::Type, "x", "", 0}, {Step::Erase, "", "", 0}, {Step::Type, "3", "sin(30)", 4}}},
    };
    for (const auto& [name, steps] : cases) {
        SCOPED_TRACE(name);
        HistorySearch search;
        search.Start(kLines);
        for (const Step& step : steps) {
            switch (step.what) {
            case Step::Type: search.Type(step.character); break;
            case Step::Older: search.Older(); break;
            case Step::Erase: search.Erase(); break;
            }
            // Traced after the step is applied, so a failure shows the pattern that gave the
            // result.
            SCOPED_TRACE(search.Pattern());
            EXPECT_EQ(search.Found(), !step.line.empty());
            EXPECT_EQ(search.Line(), step.line);
            // Without a match the offset in the table is only a filler.
            if (search.Found()) {
                EXPECT_EQ(search.Offset(), step.offset);
            }
        }
    }
}

// A new search begins at the newest line whatever the last one found.
TEST(HistorySearch, EachSearchStartsAtTheNewestLine) {
    HistorySearch search;
    search.Start(kLines);
    search.Type("Ж");
    search.Older();
    EXPECT_EQ(search.Line(), "1 + Жара");
    search.Stop();
    search.Start(kLines);
    EXPECT_EQ(search.Pattern(), "");
    search.Type("Ж");
    EXPECT_EQ(search.Line(), "Жара+1");
}

}  // namespace
}  // namespace velmora
