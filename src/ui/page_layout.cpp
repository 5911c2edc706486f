// The placement tables of the parameter pages, written row by row as the pages look, and sorted
// into index order at compile time.
#include "ui/page_layout.h"

#include <algorithm>
#include <cstddef>

#include "decode/catalogue.h"

namespace orvex::ui {
namespace {

// x and width of the three controls of one column.
struct Column {
    // Every x and width is in the 96-dpi pixels of page_layout.h, and place copies all six
    // unchanged into a ControlPlace.
    int selectorX, selectorWidth;
    int valueX, valueWidth;
    int unitX, unitWidth;
};

// The three standard columns differ only by a shift: every x of kMiddle is 264 more than in kLeft
// (280 = 16 + 264, 408 = 144 + 264), and every x of kRight is 528 more (544, 672, 736).
constexpr Column kLeft{16, 121, 144, 65, 208, 49};
constexpr Column kMiddle{280, 121, 408, 65, 472, 49};
constexpr Column kRight{544, 121, 672, 65, 736, 49};
// "Comm" has two wider columns: the packet counters (288, 289) need long selectors and wide value
// boxes, RSSI and board temperature (290, 291) narrow value boxes.
constexpr Column kCommWideLeft{16, 169, 192, 81, 272, 49};
// Its value box starts at 192 like kCommWideLeft's, so the value boxes of all four Comm
// left-column rows line up even though the selectors differ in width.
constexpr Column kCommNarrowLeft{16, 121, 192, 49, 240, 49};
// Value box and unit share kRight's x (672, 736); the selector starts further left and ends at 512
// + 153 = 665, the same 7-pixel gap before the value box as kLeft's 16 + 121 = 137 before 144.
constexpr Column kCommRight{512, 153, 672, 65, 736, 49};

// Joins a row's index and y with a column's x and width; being constexpr, it lets the whole table
// be built and checked at compile time.
constexpr ControlPlace place(int index, int y, const Column& c) {
    return {index, y, c.selectorX, c.selectorWidth, c.valueX, c.valueWidth, c.unitX, c.unitWidth};
}

// Grouped by page in the tab order of kTabCaptions without Beacon, and within a page by y, then
// column. The grouping only helps the reader: the page a place lands on comes from the catalogue
// through pageOf, not from where it sits here.
constexpr std::array<ControlPlace, 136> kPagesRowByRow = {{
    // OBC, row by row
    place(304, 56, kLeft),
    place(314, 56, kMiddle),
    place(322, 56, kRight),
    place(305, 72, kLeft),
    place(315, 72, kMiddle),
    place(323, 72, kRight),
    place(306, 88, kLeft),
    place(316, 88, kMiddle),
    place(324, 88, kRight),
    place(307, 104, kLeft),
    place(317, 104, kMiddle),
    place(325, 104, kRight),
    place(308, 120, kLeft),
    place(318, 120, kMiddle),
    place(326, 120, kRight),
    place(309, 136, kLeft),
    place(319, 136, kMiddle),
    place(327, 136, kRight),
    place(310, 152, kLeft),
    place(320, 152, kMiddle),
    place(328, 152, kRight),
    place(311, 168, kLeft),
    place(321, 168, kMiddle),
    place(329, 168, kRight),
    place(312, 184, kLeft),
    place(330, 184, kRight),
    place(313, 200, kLeft),
    // EPS Battery, row by row
    place(43, 56, kLeft),
    place(80, 56, kMiddle),
    place(120, 56, kRight),
    place(42, 72, kLeft),
    place(79, 72, kMiddle),
    place(119, 72, kRight),
    place(41, 88, kLeft),
    place(78, 88, kMiddle),
    place(118, 88, kRight),
    place(33, 120, kLeft),
    place(70, 120, kMiddle),
    place(73, 120, kRight),
    place(36, 136, kLeft),
    place(69, 136, kMiddle),
    place(74, 136, kRight),
    place(37, 152, kLeft),
    place(65, 152, kMiddle),
    place(68, 152, kRight),
    place(35, 168, kLeft),
    place(66, 168, kMiddle),
    place(67, 168, kRight),
    place(38, 184, kLeft),
    place(72, 184, kMiddle),
    place(75, 184, kRight),
    place(34, 200, kLeft),
    place(71, 200, kMiddle),
    place(106, 200, kRight),
    // EPS  Solar, row by row
    place(114, 56, kLeft),
    place(98, 56, kMiddle),
    place(100, 72, kLeft),
    place(99, 72, kMiddle),
    place(97, 88, kLeft),
    place(96, 88, kMiddle),
    place(112, 104, kLeft),
    place(113, 104, kMiddle),
    place(104, 120, kLeft),
    place(102, 120, kMiddle),
    place(109, 136, kLeft),
    place(110, 136, kMiddle),
    place(115, 168, kLeft),
    place(111, 168, kMiddle),
    place(101, 184, kLeft),
    place(107, 184, kMiddle),
    place(103, 200, kLeft),
    place(108, 200, kMiddle),
    // ADCS, row by row
    place(137, 56, kLeft),
    place(164, 56, kMiddle),
    place(203, 56, kRight),
    place(139, 72, kLeft),
    place(163, 72, kMiddle),
    place(202, 72, kRight),
    place(133, 88, kLeft),
    place(162, 88, kMiddle),
    place(201, 88, kRight),
    place(138, 104, kLeft),
    place(165, 104, kMiddle),
    place(195, 104, kRight),
    place(140, 120, kLeft),
    place(136, 120, kMiddle),
    place(196, 120, kRight),
    place(134, 136, kLeft),
    place(135, 136, kMiddle),
    place(194, 136, kRight),
    place(197, 152, kRight),
    place(193, 168, kRight),
    place(141, 176, kLeft),
    place(144, 176, kMiddle),
    place(198, 184, kRight),
    place(142, 192, kLeft),
    place(145, 192, kMiddle),
    place(143, 208, kLeft),
    place(146, 208, kMiddle),
    // Comm, row by row
    place(288, 56, kCommWideLeft),
    place(355, 56, kCommRight),
    place(289, 72, kCommWideLeft),
    place(356, 72, kCommRight),
    place(357, 88, kCommRight),
    place(290, 104, kCommNarrowLeft),
    place(358, 104, kCommRight),
    place(359, 120, kCommRight),
    place(291, 136, kCommNarrowLeft),
    place(360, 136, kCommRight),
    place(361, 152, kCommRight),
    place(362, 168, kCommRight),
    place(363, 184, kCommRight),
    // OBC 2, row by row
    place(331, 56, kLeft),
    place(341, 56, kMiddle),
    place(350, 56, kRight),
    place(332, 72, kLeft),
    place(342, 72, kMiddle),
    place(351, 72, kRight),
    place(333, 88, kLeft),
    place(343, 88, kMiddle),
    place(352, 88, kRight),
    place(334, 104, kLeft),
    place(344, 104, kMiddle),
    place(353, 104, kRight),
    place(335, 120, kLeft),
    place(345, 120, kMiddle),
    place(354, 120, kRight),
    place(336, 136, kLeft),
    place(346, 136, kMiddle),
    place(337, 152, kLeft),
    place(347, 152, kMiddle),
    place(338, 168, kLeft),
    place(348, 168, kMiddle),
    place(339, 184, kLeft),
    place(349, 184, kMiddle),
    place(340, 200, kLeft),
}};

// A constexpr lambda, called at once, copies the table and sorts it by index at compile time
// (std::sort is constexpr from C++20). findControlPlace's binary search depends on this order;
// after sorting, the first entry is index 33 from EPS Battery.
constexpr auto kPlaces = [] {
    auto places = kPagesRowByRow;
    std::sort(places.begin(), places.end(),
              [](const ControlPlace& a, const ControlPlace& b) { return a.index < b.index; });
    return places;
}();

// Sorting makes the order non-decreasing, so the strict test can only fail when an index is listed
// twice, for example on two pages; the static_assert then stops the build. An empty or
// single-entry table passes.
constexpr bool isStrictlyAscending() {
    for (std::size_t i = 1; i < kPlaces.size(); ++i) {
        if (kPlaces[i - 1].index >= kPlaces[i].index) return false;
    }
    return true;
}
static_assert(isStrictlyAscending(), "each index has exactly one place");

}  // namespace

// The span views a namespace-scope constexpr array, so it stays valid for the whole run of the
// program.
std::span<const ControlPlace> controlPlaces() {
    return kPlaces;
}

// An index unknown to the catalogue yields an empty view, which matches none of kTabCaptions, so
// no page builds controls for it.
std::string_view pageOf(const ControlPlace& place) {
    const ParameterEntry* entry = findParameter(place.index);
    return entry != nullptr ? entry->tabPage : std::string_view{};
}

// lower_bound finds the first place whose index is not below the wanted one; an exact match is
// required. For example, 290 returns its Comm place; 32 lands on 33 and gives nullptr, and
// anything above the largest index hits end and gives nullptr.
const ControlPlace* findControlPlace(int index) {
    const auto it =
        std::lower_bound(kPlaces.begin(), kPlaces.end(), index,
                         [](const ControlPlace& p, int wanted) { return p.index < wanted; });
    return it != kPlaces.end() && it->index == index ? &*it : nullptr;
}

}  // namespace orvex::ui
