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
    ASSERT_EQ(places.size(), entries.size());
    for (std::size_t i = 0; i < places.size(); ++i) {
        SCOPED_TRACE("position " + std::to_string(i));
        EXPECT_EQ(places[i].index, entries[i].index);
        EXPECT_EQ(places[i].page, entries[i].tabPage);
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
            if (a.page != b.page) continue;
            const bool apartX = a.selectorX + a.selectorWidth <= b.selectorX ||
                                b.selectorX + b.selectorWidth <= a.selectorX;
            const bool apartY = a.y + kSelectorHeight <= b.y || b.y + kSelectorHeight <= a.y;
            EXPECT_TRUE(apartX || apartY) << a.index << " and " << b.index << " on " << a.page;
        }
    }
}

TEST(PageLayoutTest, ControlsOfARowRunLeftToRight) {
    for (const ControlPlace& p : controlPlaces()) {
        SCOPED_TRACE("index " + std::to_string(p.index));
        EXPECT_LE(p.selectorX + p.selectorWidth, p.valueX);
        EXPECT_LT(p.valueX, p.unitX);
    }
}

TEST(PageLayoutTest, SelectedPlaces) {
    const ControlPlace cases[] = {
        {304, "OBC", 56, 16, 121, 144, 65, 208, 49},
        {316, "OBC", 88, 280, 121, 408, 65, 472, 49},
        {330, "OBC", 184, 544, 121, 672, 65, 736, 49},
        {106, "EPS Battery", 200, 544, 121, 672, 65, 736, 49},
        {33, "EPS Battery", 120, 16, 121, 144, 65, 208, 49},
        {115, "EPS  Solar", 168, 16, 121, 144, 65, 208, 49},
        {141, "ADCS", 176, 16, 121, 144, 65, 208, 49},
        {146, "ADCS", 208, 280, 121, 408, 65, 472, 49},
        {198, "ADCS", 184, 544, 121, 672, 65, 736, 49},
        {288, "Comm", 56, 16, 169, 192, 81, 272, 49},
        {291, "Comm", 136, 16, 121, 192, 49, 240, 49},
        {363, "Comm", 184, 512, 153, 672, 65, 736, 49},
        {340, "OBC 2", 200, 16, 121, 144, 65, 208, 49},
        {354, "OBC 2", 120, 544, 121, 672, 65, 736, 49},
    };
    for (const ControlPlace& want : cases) {
        SCOPED_TRACE("index " + std::to_string(want.index));
        const ControlPlace* got = findControlPlace(want.index);
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(got->page, want.page);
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
