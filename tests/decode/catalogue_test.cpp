/*
 * Checks the static parameter catalogue: its size and order, lookup by index through
 * findParameter, how entries are spread over tab pages and units, a sample of full entries, and
 * that each entry's packet type and subtype agree with its PacketKind. findParameter must return
 * the address of the catalogue's own element, so every lookup points into the single table.
 */
#include "decode/catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace orvex {
namespace {

TEST(CatalogueTest, Has136EntriesInStrictlyAscendingOrder) {
    const auto entries = parameterCatalogue();
    // A strictly ascending order also rules out duplicate indices.
    ASSERT_EQ(entries.size(), 136u);
    for (std::size_t i = 1; i < entries.size(); ++i) {
        EXPECT_LT(entries[i - 1].index, entries[i].index) << "at position " << i;
    }
}

TEST(CatalogueTest, EveryEntryIsFoundUnderItsOwnIndex) {
    for (const ParameterEntry& entry : parameterCatalogue()) {
        // Comparing addresses means each lookup must hand back the catalogue's own element for
        // that index, not an equal copy.
        EXPECT_EQ(findParameter(entry.index), &entry) << "index " << entry.index;
    }
}

TEST(CatalogueTest, CountsPerTabPage) {
    struct PageCount {
        std::string_view page;
        long count;
    };
    // The seven counts add up to 136, the catalogue size, so no entry may sit on any other page.
    // Page names must match exactly, including the two spaces in "EPS  Solar". Beacon has no
    // entries.
    const PageCount cases[] = {
        {"OBC", 27},  {"EPS Battery", 27}, {"EPS  Solar", 18}, {"ADCS", 27},
        {"Comm", 13}, {"OBC 2", 24},       {"Beacon", 0},
    };
    const auto entries = parameterCatalogue();
    for (const auto& c : cases) {
        const auto n = std::count_if(entries.begin(), entries.end(),
                                     [&](const ParameterEntry& e) { return e.tabPage == c.page; });
        EXPECT_EQ(n, c.count) << "page \"" << c.page << "\"";
    }
}

TEST(CatalogueTest, SeventyFourEntriesHaveNoUnit) {
    const auto entries = parameterCatalogue();
    // The count of entries with no unit is exact, so changing a unit to or from empty breaks this
    // test.
    EXPECT_EQ(std::count_if(entries.begin(), entries.end(),
                            [](const ParameterEntry& e) { return e.unit.empty(); }),
              74);
}

TEST(CatalogueTest, IndicesWithoutEntryAreAbsent) {
    // The absent indices include low ones and gaps inside the range, and −1 checks that a negative
    // index also gives nullptr.
    for (const ParameterIndex index : {0, 1, 2, 44, 81, 105, 121, 166, 364, -1}) {
        EXPECT_EQ(findParameter(index), nullptr) << "index " << index;
    }
}

TEST(CatalogueTest, SelectedEntries) {
    // The fields are, in order: index, caption, unit, tab page, packet type, packet subtype and
    // kind. Captions compare exactly, including trailing and doubled spaces. The tab page need not
    // follow the packet: 106 is on "EPS Battery" but comes from the solar-array packet, 363 is on
    // "Comm" but comes from the OBC error counters, and 327 and 346 share a caption but differ in
    // unit and page.
    const ParameterEntry cases[] = {
        {33, "Battery Voltage", "V", "EPS Battery", "02", "19", PacketKind::EpsBattery},
        {65, "3V3-A", "V", "EPS Battery", "02", "1A", PacketKind::EpsPowerBus},
        {96, "SA Y+ MPPT", "mA", "EPS  Solar", "02", "1B", PacketKind::EpsSolarArrays},
        {106, "EPS3 Board Temp.", "deg C", "EPS Battery", "02", "1B", PacketKind::EpsSolarArrays},
        {134, "Gyro Z Axis (4.5)", "mRad/s", "ADCS", "04", "1A", PacketKind::AdcsSensors},
        {135, "ADCS Board T", "deg C", "ADCS", "04", "19", PacketKind::AdcsHousekeeping},
        {144, "Magnetic Field X", "10nT", "ADCS", "04", "1A", PacketKind::AdcsSensors},
        {193, "Sun Sensor Z+", "", "ADCS", "04", "1B", PacketKind::SunSensors},
        {290, "RSSI Level", "dBm", "Comm", "03", "19", PacketKind::Comm},
        {310, "HK Power State ", "", "OBC", "01", "19", PacketKind::ObcStatus},
        {313, "HK Overcurr State ", "", "OBC", "01", "19", PacketKind::ObcStatus},
        {316, "Watchdog  Reset", "", "OBC", "01", "19", PacketKind::ObcStatus},
        {327, "ADCS Connect. Lost", "", "OBC", "01", "19", PacketKind::ObcStatus},
        {346, "ADCS Connect. Lost", "sec", "OBC 2", "01", "19", PacketKind::ObcStatus},
        {354, "TCTM Buffer Overfl", "", "OBC 2", "01", "1A", PacketKind::ObcErrorCounters},
        {363, "FILE SF/DR Error Cntr.", "", "Comm", "01", "1A", PacketKind::ObcErrorCounters},
    };
    for (const auto& want : cases) {
        SCOPED_TRACE("index " + std::to_string(want.index));
        const ParameterEntry* got = findParameter(want.index);
        // ASSERT leaves the test when an entry is missing, so got is never dereferenced as null.
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(got->caption, want.caption);
        EXPECT_EQ(got->unit, want.unit);
        EXPECT_EQ(got->tabPage, want.tabPage);
        EXPECT_EQ(got->packetType, want.packetType);
        EXPECT_EQ(got->packetSubtype, want.packetSubtype);
        EXPECT_EQ(got->kind, want.kind);
    }
}

TEST(CatalogueTest, PacketAgreesWithKind) {
    struct Packet {
        PacketKind kind;
        std::string_view type;
        std::string_view subtype;
    };
    // Each of the nine kinds maps to one type and subtype pair, and both are compared as two-digit
    // hex text.
    const Packet packets[] = {
        {PacketKind::ObcStatus, "01", "19"},        {PacketKind::ObcErrorCounters, "01", "1A"},
        {PacketKind::EpsBattery, "02", "19"},       {PacketKind::EpsPowerBus, "02", "1A"},
        {PacketKind::EpsSolarArrays, "02", "1B"},   {PacketKind::Comm, "03", "19"},
        {PacketKind::AdcsHousekeeping, "04", "19"}, {PacketKind::AdcsSensors, "04", "1A"},
        {PacketKind::SunSensors, "04", "1B"},
    };
    for (const ParameterEntry& entry : parameterCatalogue()) {
        SCOPED_TRACE("index " + std::to_string(entry.index));
        const auto* packet = std::find_if(std::begin(packets), std::end(packets),
                                          [&](const Packet& p) { return p.kind == entry.kind; });
        // A kind missing from the table fails here rather than reaching the dereference of the end
        // iterator below.
        ASSERT_NE(packet, std::end(packets))
            << "no packet for kind " << static_cast<int>(entry.kind);
        EXPECT_EQ(entry.packetType, packet->type);
        EXPECT_EQ(entry.packetSubtype, packet->subtype);
    }
}

}  // namespace
}  // namespace orvex
