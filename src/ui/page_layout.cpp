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
    int selectorX, selectorWidth;
    int valueX, valueWidth;
    int unitX, unitWidth;
};

constexpr Column kLeft{16, 121, 144, 65, 208, 49};
constexpr Column kMiddle{280, 121, 408, 65, 472, 49};
constexpr Column kRight{544, 121, 672, 65, 736, 49};
// "Comm" has two wider columns: the packet counters (288, 289) need long selectors and wide value
// boxes, RSSI and board temperature (290, 291) narrow value boxes.
constexpr Column kCommWideLeft{16, 169, 192, 81, 272, 49};
constexpr Column kCommNarrowLeft{16, 121, 192, 49, 240, 49};
constexpr Column kCommRight{512, 153, 672, 65, 736, 49};

constexpr ControlPlace place(int index, std::string_view page, int y, const Column& c) {
    return {index,    page,         y,       c.selectorX, c.selectorWidth,
            c.valueX, c.valueWidth, c.unitX, c.unitWidth};
}

constexpr std::array<ControlPlace, 136> kPagesRowByRow = {{
    // OBC, row by row
    place(304, kPageObc, 56, kLeft),
    place(314, kPageObc, 56, kMiddle),
    place(322, kPageObc, 56, kRight),
    place(305, kPageObc, 72, kLeft),
    place(315, kPageObc, 72, kMiddle),
    place(323, kPageObc, 72, kRight),
    place(306, kPageObc, 88, kLeft),
    place(316, kPageObc, 88, kMiddle),
    place(324, kPageObc, 88, kRight),
    place(307, kPageObc, 104, kLeft),
    place(317, kPageObc, 104, kMiddle),
    place(325, kPageObc, 104, kRight),
    place(308, kPageObc, 120, kLeft),
    place(318, kPageObc, 120, kMiddle),
    place(326, kPageObc, 120, kRight),
    place(309, kPageObc, 136, kLeft),
    place(319, kPageObc, 136, kMiddle),
    place(327, kPageObc, 136, kRight),
    place(310, kPageObc, 152, kLeft),
    place(320, kPageObc, 152, kMiddle),
    place(328, kPageObc, 152, kRight),
    place(311, kPageObc, 168, kLeft),
    place(321, kPageObc, 168, kMiddle),
    place(329, kPageObc, 168, kRight),
    place(312, kPageObc, 184, kLeft),
    place(330, kPageObc, 184, kRight),
    place(313, kPageObc, 200, kLeft),
    // EPS Battery, row by row
    place(43, kPageEpsBattery, 56, kLeft),
    place(80, kPageEpsBattery, 56, kMiddle),
    place(120, kPageEpsBattery, 56, kRight),
    place(42, kPageEpsBattery, 72, kLeft),
    place(79, kPageEpsBattery, 72, kMiddle),
    place(119, kPageEpsBattery, 72, kRight),
    place(41, kPageEpsBattery, 88, kLeft),
    place(78, kPageEpsBattery, 88, kMiddle),
    place(118, kPageEpsBattery, 88, kRight),
    place(33, kPageEpsBattery, 120, kLeft),
    place(70, kPageEpsBattery, 120, kMiddle),
    place(73, kPageEpsBattery, 120, kRight),
    place(36, kPageEpsBattery, 136, kLeft),
    place(69, kPageEpsBattery, 136, kMiddle),
    place(74, kPageEpsBattery, 136, kRight),
    place(37, kPageEpsBattery, 152, kLeft),
    place(65, kPageEpsBattery, 152, kMiddle),
    place(68, kPageEpsBattery, 152, kRight),
    place(35, kPageEpsBattery, 168, kLeft),
    place(66, kPageEpsBattery, 168, kMiddle),
    place(67, kPageEpsBattery, 168, kRight),
    place(38, kPageEpsBattery, 184, kLeft),
    place(72, kPageEpsBattery, 184, kMiddle),
    place(75, kPageEpsBattery, 184, kRight),
    place(34, kPageEpsBattery, 200, kLeft),
    place(71, kPageEpsBattery, 200, kMiddle),
    place(106, kPageEpsBattery, 200, kRight),
    // EPS  Solar, row by row
    place(114, kPageEpsSolar, 56, kLeft),
    place(98, kPageEpsSolar, 56, kMiddle),
    place(100, kPageEpsSolar, 72, kLeft),
    place(99, kPageEpsSolar, 72, kMiddle),
    place(97, kPageEpsSolar, 88, kLeft),
    place(96, kPageEpsSolar, 88, kMiddle),
    place(112, kPageEpsSolar, 104, kLeft),
    place(113, kPageEpsSolar, 104, kMiddle),
    place(104, kPageEpsSolar, 120, kLeft),
    place(102, kPageEpsSolar, 120, kMiddle),
    place(109, kPageEpsSolar, 136, kLeft),
    place(110, kPageEpsSolar, 136, kMiddle),
    place(115, kPageEpsSolar, 168, kLeft),
    place(111, kPageEpsSolar, 168, kMiddle),
    place(101, kPageEpsSolar, 184, kLeft),
    place(107, kPageEpsSolar, 184, kMiddle),
    place(103, kPageEpsSolar, 200, kLeft),
    place(108, kPageEpsSolar, 200, kMiddle),
    // ADCS, row by row
    place(137, kPageAdcs, 56, kLeft),
    place(164, kPageAdcs, 56, kMiddle),
    place(203, kPageAdcs, 56, kRight),
    place(139, kPageAdcs, 72, kLeft),
    place(163, kPageAdcs, 72, kMiddle),
    place(202, kPageAdcs, 72, kRight),
    place(133, kPageAdcs, 88, kLeft),
    place(162, kPageAdcs, 88, kMiddle),
    place(201, kPageAdcs, 88, kRight),
    place(138, kPageAdcs, 104, kLeft),
    place(165, kPageAdcs, 104, kMiddle),
    place(195, kPageAdcs, 104, kRight),
    place(140, kPageAdcs, 120, kLeft),
    place(136, kPageAdcs, 120, kMiddle),
    place(196, kPageAdcs, 120, kRight),
    place(134, kPageAdcs, 136, kLeft),
    place(135, kPageAdcs, 136, kMiddle),
    place(194, kPageAdcs, 136, kRight),
    place(197, kPageAdcs, 152, kRight),
    place(193, kPageAdcs, 168, kRight),
    place(141, kPageAdcs, 176, kLeft),
    place(144, kPageAdcs, 176, kMiddle),
    place(198, kPageAdcs, 184, kRight),
    place(142, kPageAdcs, 192, kLeft),
    place(145, kPageAdcs, 192, kMiddle),
    place(143, kPageAdcs, 208, kLeft),
    place(146, kPageAdcs, 208, kMiddle),
    // Comm, row by row
    place(288, kPageComm, 56, kCommWideLeft),
    place(355, kPageComm, 56, kCommRight),
    place(289, kPageComm, 72, kCommWideLeft),
    place(356, kPageComm, 72, kCommRight),
    place(357, kPageComm, 88, kCommRight),
    place(290, kPageComm, 104, kCommNarrowLeft),
    place(358, kPageComm, 104, kCommRight),
    place(359, kPageComm, 120, kCommRight),
    place(291, kPageComm, 136, kCommNarrowLeft),
    place(360, kPageComm, 136, kCommRight),
    place(361, kPageComm, 152, kCommRight),
    place(362, kPageComm, 168, kCommRight),
    place(363, kPageComm, 184, kCommRight),
    // OBC 2, row by row
    place(331, kPageObc2, 56, kLeft),
    place(341, kPageObc2, 56, kMiddle),
    place(350, kPageObc2, 56, kRight),
    place(332, kPageObc2, 72, kLeft),
    place(342, kPageObc2, 72, kMiddle),
    place(351, kPageObc2, 72, kRight),
    place(333, kPageObc2, 88, kLeft),
    place(343, kPageObc2, 88, kMiddle),
    place(352, kPageObc2, 88, kRight),
    place(334, kPageObc2, 104, kLeft),
    place(344, kPageObc2, 104, kMiddle),
    place(353, kPageObc2, 104, kRight),
    place(335, kPageObc2, 120, kLeft),
    place(345, kPageObc2, 120, kMiddle),
    place(354, kPageObc2, 120, kRight),
    place(336, kPageObc2, 136, kLeft),
    place(346, kPageObc2, 136, kMiddle),
    place(337, kPageObc2, 152, kLeft),
    place(347, kPageObc2, 152, kMiddle),
    place(338, kPageObc2, 168, kLeft),
    place(348, kPageObc2, 168, kMiddle),
    place(339, kPageObc2, 184, kLeft),
    place(349, kPageObc2, 184, kMiddle),
    place(340, kPageObc2, 200, kLeft),
}};

constexpr auto kPlaces = [] {
    auto places = kPagesRowByRow;
    std::sort(places.begin(), places.end(),
              [](const ControlPlace& a, const ControlPlace& b) { return a.index < b.index; });
    return places;
}();

constexpr bool isStrictlyAscending() {
    for (std::size_t i = 1; i < kPlaces.size(); ++i) {
        if (kPlaces[i - 1].index >= kPlaces[i].index) return false;
    }
    return true;
}
static_assert(isStrictlyAscending(), "each index has exactly one place");

}  // namespace

std::span<const ControlPlace> controlPlaces() {
    return kPlaces;
}

const ControlPlace* findControlPlace(int index) {
    const auto it =
        std::lower_bound(kPlaces.begin(), kPlaces.end(), index,
                         [](const ControlPlace& p, int wanted) { return p.index < wanted; });
    return it != kPlaces.end() && it->index == index ? &*it : nullptr;
}

}  // namespace orvex::ui
