/*
 * Checks the control layout of the parameter pages against the parameter catalogue.
 * controlPlaces() should hold one place per catalogue entry, in the catalogue's order, and
 * findControlPlace() should return a pointer into that same list, or null for an index with no
 * parameter. pageOf() names the page a place sits on. The tests compare these lists, check where
 * the controls sit on each page, and pin exact coordinates for a chosen set of parameters.
 */
#include "ui/page_layout.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "decode/catalogue.h"

namespace orvex::ui {
namespace {

TEST(PageLayoutTest, EveryCatalogueEntryHasOnePlaceOnItsPage) {
    const auto places = controlPlaces();
    const auto entries = parameterCatalogue();
    // The sizes must match first, or the loop below would index one list past its end.
    ASSERT_EQ(places.size(), entries.size());
    for (std::size_t i = 0; i < places.size(); ++i) {
        SCOPED_TRACE("position " + std::to_string(i));
        EXPECT_EQ(places[i].index, entries[i].index);
        // A pointer into the list, not just an equal copy, is required, so an index listed twice
        // would fail here: the lookup can return only one of the two places.
        EXPECT_EQ(findControlPlace(places[i].index), &places[i]);
    }
}

TEST(PageLayoutTest, IndicesWithoutParameterHaveNoPlace) {
    for (const int index : {0, 1, 2, 44, 105, 364, -1}) {
        EXPECT_EQ(findControlPlace(index), nullptr) << "index " << index;
    }
}

TEST(PageLayoutTest, SelectorsOnOnePageDoNotOverlap) {
    const auto places = controlPlaces();
    for (std::size_t i = 0; i < places.size(); ++i) {
        for (std::size_t j = i + 1; j < places.size(); ++j) {
            const ControlPlace& a = places[i];
            const ControlPlace& b = places[j];
            if (pageOf(a) != pageOf(b)) continue;
            // Two selectors are apart when one ends at or before the other starts, on either axis,
            // so touching edges pass. For example, a selector at x 16 with width 121 ends at 137,
            // and another starting at 137 is apart.
            const bool apartX = a.selectorX + a.selectorWidth <= b.selectorX ||
                                b.selectorX + b.selectorWidth <= a.selectorX;
            const bool apartY = a.y + kSelectorHeight <= b.y || b.y + kSelectorHeight <= a.y;
            EXPECT_TRUE(apartX || apartY) << a.index << " and " << b.index << " on " << pageOf(a);
        }
    }
}

TEST(PageLayoutTest, ControlsOfARowRunLeftToRight) {
    for (const ControlPlace& p : controlPlaces()) {
        SCOPED_TRACE("index " + std::to_string(p.index));
        // With the numbers of the first case below, 16 + 121 = 137 ≤ 144 < 208.
        EXPECT_LE(p.selectorX + p.selectorWidth, p.valueX);
        EXPECT_LT(p.valueX, p.unitX);
    }
}

TEST(PageLayoutTest, SelectedPlaces) {
    struct Case {
        std::string_view page;
        ControlPlace place;
    };
    const Case cases[] = {
        {"OBC", {304, 56, 16, 121, 144, 65, 208, 49}},
        {"OBC", {316, 88, 280, 121, 408, 65, 472, 49}},
        {"OBC", {330, 184, 544, 121, 672, 65, 736, 49}},
        {"EPS Battery", {106, 200, 544, 121, 672, 65, 736, 49}},
        {"EPS Battery", {33, 120, 16, 121, 144, 65, 208, 49}},
        {"EPS  Solar", {115, 168, 16, 121, 144, 65, 208, 49}},
        {"ADCS", {141, 176, 16, 121, 144, 65, 208, 49}},
        {"ADCS", {146, 208, 280, 121, 408, 65, 472, 49}},
        {"ADCS", {198, 184, 544, 121, 672, 65, 736, 49}},
        {"Comm", {288, 56, 16, 169, 192, 81, 272, 49}},
        {"Comm", {291, 136, 16, 121, 192, 49, 240, 49}},
        {"Comm", {363, 184, 512, 153, 672, 65, 736, 49}},
        {"OBC 2", {340, 200, 16, 121, 144, 65, 208, 49}},
        {"OBC 2", {354, 120, 544, 121, 672, 65, 736, 49}},
    };
    for (const auto& [page, want] : cases) {
        SCOPED_TRACE("index " + std::to_string(want.index));
        const ControlPlace* got = findControlPlace(want.index);
        // ASSERT leaves the whole test, which ends the remaining cases but keeps got from being
        // dereferenced when it is null.
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(pageOf(*got), page);
        EXPECT_EQ(got->y, want.y);
        EXPECT_EQ(got->selectorX, want.selectorX);
        EXPECT_EQ(got->selectorWidth, want.selectorWidth);
        EXPECT_EQ(got->valueX, want.valueX);
        EXPECT_EQ(got->valueWidth, want.valueWidth);
        EXPECT_EQ(got->unitX, want.unitX);
        EXPECT_EQ(got->unitWidth, want.unitWidth);
    }
}

}  // namespace
}  // namespace orvex::ui
