/*
 * Tests for writing the CSV sets of a loaded log. They cover byte-exact EPS #2 output with both
 * separators, the ADCS #2 header and word order, cells left empty once a parameter is abandoned,
 * quoting when the decimal and field separators match, output path naming, and the dialog-driven
 * generateCsv. CsvTest opens its log in a temporary folder so the CSV files land beside it. The
 * failure tests check that a refused target leaves the older files, the log, the decoded table and
 * no temporary file behind.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "session/csv_dialog_model.h"
#include "session/open_log.h"
#include "session/session.h"
#include "test_support.h"

namespace orvex {
namespace {

using test::packetLine;
using test::readFile;
using test::unixMs;

const long long kT0 = unixMs(2012, 3, 17, 10, 0, 0);
namespace fs = std::filesystem;

// The lookup is dereferenced directly, so each key passed in must name an existing set.
const CsvExportSet& set(std::string_view key) {
    return *findCsvExportSet(key);
}

class CsvTest : public ::testing::Test {
  protected:
    test::TempDir dir;
    Session session;

    void load(const std::vector<std::string>& lines, const std::string& name = "pass1.log") {
        const LoadResult r = openLog(session, dir.writeLog(name, lines));
        ASSERT_TRUE(r.ok) << r.error;
    }
    // The EPS #2 set gets the 0x02/0x1A frames at 10:00:00 and 10:00:03, and ADCS #2 gets the
    // 0x04/0x1A frame at 10:00:01. The 0x02/0x19 frame and the beacon line fall in none of the
    // three sets, so the EPS #3 file is header only.
    void loadMixed() {
        load({packetLine(0x02, 0x1A, kT0, {{9, 0x0A}, {10, 0x05}, {11, 0xA0}, {14, 100}, {22, 0}}),
              packetLine(0x04, 0x1A, kT0 + 1000, {{5, 0x34}, {6, 0x12}, {19, 0x12}, {20, 0x34}}),
              packetLine(0x02, 0x19, kT0 + 2000), test::beaconLine(kT0, "X"),
              packetLine(0x02, 0x1A, kT0 + 3000, {{12, 255}})});
    }
};

TEST_F(CsvTest, EpsTwoFileIsByteExactWithBothSeparators) {
    loadMixed();
    // The header opens with an empty cell above the time column, and every cell, the last
    // included, ends with a separator before CRLF.
    const std::string header =
        ",3V3-A,3V3-B,LSW Curr. ADCS,LSW Curr. HK,Vbus Reg.,Vbus Unreg.,LSW Curr. OBC2,"
        "LSW Curr. OBC1,LSW Curr. COM1,LSW Curr. COM2,EPS2 Board Temp.,HK2 Ch. Status,HK2 "
        "Status,\r\n";
    const std::string row1 =
        "17.03.2012 10:00:00,1.770003,3E-06,-11.989,-6.2267,3E-06,0.0006,-4.4264,-4.3463,-10.88,"
        "-13.063,-50,0xA005,0x0A,\r\n";
    const std::string row2 =
        "17.03.2012 10:00:03,3E-06,3E-06,-11.989,-6.2267,3E-06,4.5141,-4.4264,-4.3463,-10.88,"
        "-13.063,-50,0x0000,0x00,\r\n";
    const CsvWriteResult r = writeCsvFile(session, ',', set("eps2"));
    ASSERT_TRUE(r.ok) << r.status;
    EXPECT_EQ(r.path, (dir.path() / "pass1_eps_2.csv").string());
    EXPECT_EQ(r.status, r.path + " written");
    EXPECT_EQ(readFile(r.path), header + row1 + row2);

    // Swapping every comma is enough here because with '.' as the decimal separator no cell
    // contains a comma, so nothing is quoted.
    auto semi = [](std::string s) {
        for (char& c : s) c = c == ',' ? ';' : c;
        return s;
    };
    ASSERT_TRUE(writeCsvFile(session, ';', set("eps2")).ok);
    EXPECT_EQ(readFile(r.path), semi(header) + semi(row1) + semi(row2));
}

TEST_F(CsvTest, AdcsTwoHeaderAndBigEndianWordsAndEmptySetGivesHeaderOnly) {
    loadMixed();
    ASSERT_TRUE(writeCsvFile(session, ';', set("adcs2")).ok);
    const std::string adcs = readFile((dir.path() / "pass1_adcs_2.csv").string());
    EXPECT_EQ(adcs.substr(0, adcs.find("\r\n")),
              ";Gyro Z Axis;Gyro Z Axis (4.5);Gyro X Axis;Gyro X Axis (4.5);Gyro Y Axis;"
              "Gyro Y Axis (4.5);Acceleration X Axis;Acceleration Y Axis;Acceleration Z Axis;"
              "Magnetic Field X;Magnetic Field Y;Magnetic Field Z;");
    // 4660 is 0x1234, the word carried in bytes 19 and 20 with its high byte first.
    EXPECT_NE(adcs.find("17.03.2012 10:00:01;4660;"), std::string::npos);
    EXPECT_NE(adcs.find(";4660;0;0;3120;434;3035;\r\n"), std::string::npos);

    ASSERT_TRUE(writeCsvFile(session, ';', set("eps3")).ok);
    const std::string eps3 = readFile((dir.path() / "pass1_eps_3.csv").string());
    // Header only: one line, with 23 separators, that is the leading one plus one after each of
    // the 22 captions.
    EXPECT_EQ(std::count(eps3.begin(), eps3.end(), '\n'), 1);
    EXPECT_EQ(std::count(eps3.begin(), eps3.end(), ';'), 23);
    EXPECT_TRUE(eps3.ends_with("HK3 Timer Cntr.;\r\n"));
}

TEST_F(CsvTest, ParameterAbandonedPartWayLeavesEmptyCellsButLinesAreWritten) {
    // The second frame sets 0x80 in byte 8, which abandons a parameter of the EPS #3 set from that
    // frame on.
    load({packetLine(0x02, 0x1B, kT0, {{5, 1}}), packetLine(0x02, 0x1B, kT0 + 1000, {{8, 0x80}}),
          packetLine(0x02, 0x1B, kT0 + 2000, {{5, 3}})});
    ASSERT_TRUE(writeCsvFile(session, ',', set("eps3")).ok);
    const std::string text = readFile((dir.path() / "pass1_eps_3.csv").string());
    // The last column reads 1 in the first row. After the abandoning frame it stays empty, even
    // for the third frame's byte 5 of 3, while the rows are still written because their other
    // cells hold values.
    EXPECT_NE(text.find(",0x00,1,\r\n17.03.2012 10:00:01,"), std::string::npos) << text;
    EXPECT_NE(text.find(",0x00,,\r\n17.03.2012 10:00:02,"), std::string::npos) << text;
    EXPECT_TRUE(text.ends_with(",0x00,,\r\n")) << text;
}

// With ',' serving as both decimal and field separator, only cells containing a comma are quoted:
// "1,770003" is quoted while 3E-06 is not. With ';' fields, nothing is quoted.
TEST_F(CsvTest, CommaDecimalSeparatorWithCommaFieldsQuotesOnlyCellsThatNeedIt) {
    session.decimalSeparator = ',';
    loadMixed();
    ASSERT_TRUE(writeCsvFile(session, ',', set("eps2")).ok);
    const std::string text = readFile((dir.path() / "pass1_eps_2.csv").string());
    EXPECT_NE(text.find("17.03.2012 10:00:00,\"1,770003\",3E-06,\"-11,989\","), std::string::npos)
        << text;
    ASSERT_TRUE(writeCsvFile(session, ';', set("eps2")).ok);
    const std::string semi = readFile((dir.path() / "pass1_eps_2.csv").string());
    EXPECT_NE(semi.find("17.03.2012 10:00:00;1,770003;3E-06;-11,989;"), std::string::npos);
}

// A ".log" inside a folder name is left alone and ".LOG" counts too. A name without ".log" drops
// its other extension. In "a.log.txt" only the ".log" part is replaced, so ".txt" stays at the
// end.
TEST(CsvNames, LogExtensionOnlyInTheFileName) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/data/pass1.log", "/data/pass1_eps_2.csv"},
        {"/data/passes.log.d/pass1.log", "/data/passes.log.d/pass1_eps_2.csv"},
        {"/data/pass1.txt", "/data/pass1_eps_2.csv"},
        {"/data/PASS.LOG", "/data/PASS_eps_2.csv"},
        {"/data/pass1", "/data/pass1_eps_2.csv"},
        {"/data/a.log.txt", "/data/a_eps_2.csv.txt"},
        {"pass1.log", "pass1_eps_2.csv"},
    };
    for (const auto& [log, csv] : cases) EXPECT_EQ(csvOutputPath(log, set("eps2")), csv) << log;
}

// Even with all three sets checked, no loaded log means a false result, a status message and an
// empty folder.
TEST_F(CsvTest, NoLogLoadedWritesNothing) {
    CsvDialogModel dialog;
    dialog.checked = {true, true, true};
    EXPECT_FALSE(generateCsv(session, dialog));
    EXPECT_EQ(dialog.status, "Open a telemetry log first");
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

// commaSeparated false selects ';'. The sets are written as ADCS #2, EPS #2 and EPS #3, so the
// status names the EPS #3 file. A dialog with nothing checked returns true and keeps its old
// status.
TEST_F(CsvTest, AllThreeSetsInOrderStatusNamesTheLast) {
    loadMixed();
    CsvDialogModel dialog;
    dialog.checked = {true, true, true};
    dialog.commaSeparated = false;
    ASSERT_TRUE(generateCsv(session, dialog));
    EXPECT_EQ(dialog.status, (dir.path() / "pass1_eps_3.csv").string() + " written");
    for (const char* name : {"pass1_adcs_2.csv", "pass1_eps_2.csv", "pass1_eps_3.csv"}) {
        EXPECT_TRUE(fs::exists(dir.path() / name)) << name;
    }
    CsvDialogModel none;
    none.status = "kept";
    EXPECT_TRUE(generateCsv(session, none));
    EXPECT_EQ(none.status, "kept");
}

TEST_F(CsvTest, UnwritableTargetsLeaveNoFileAndKeepOlderFilesAndTheLog) {
    loadMixed();
    // The log's path and bytes are taken first, so the end can check that no failed write touched
    // the log.
    const std::string log = session.logPath;
    const std::string logBytes = readFile(log);
    // A read-only file of the same name survives.
    const std::string target = dir.writeFile("pass1_eps_2.csv", "older");
    ::chmod(target.c_str(), 0444);
    CsvWriteResult r = writeCsvFile(session, ',', set("eps2"));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.status.rfind("Cannot write " + target + ": ", 0), 0u) << r.status;
    EXPECT_EQ(readFile(target), "older");
    // A missing folder.
    session.logPath = (dir.path() / "gone" / "pass1.log").string();
    r = writeCsvFile(session, ',', set("eps2"));
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.status.find("Cannot write"), std::string::npos);
    // A missing folder is not created for the output file.
    EXPECT_FALSE(fs::exists(dir.path() / "gone"));
    // A read-only folder (root may write anyway).
    if (::geteuid() != 0) {
        const std::string ro = (dir.path() / "ro").string();
        fs::create_directory(ro);
        session.logPath = ro + "/pass1.log";
        ::chmod(ro.c_str(), 0555);
        EXPECT_FALSE(writeCsvFile(session, ',', set("eps2")).ok);
        EXPECT_TRUE(fs::is_empty(ro));
    }
    EXPECT_EQ(readFile(log), logBytes);
    // The decoded table is unchanged: row 1's parameter 79 still reads 0x0A, the value row 1 of
    // the EPS #2 file ends with.
    EXPECT_EQ(session.table.valueText(1, 79, '.'), "0x0A");
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        // A temporary file would carry ".csv." in its name.
        EXPECT_EQ(entry.path().string().find(".csv."), std::string::npos) << "temporary file left";
    }
}

// The files of several sets are written at once but replace their targets in order: a set that
// cannot be written leaves its own and every later set's older file as it was (as if the export
// had stopped there), the earlier ones are written, and no temporary file stays.
TEST_F(CsvTest, SeveralSetsAtOnceStopAtTheFirstFailureInOrder) {
    loadMixed();
    const std::vector<const CsvExportSet*> all = {&set("adcs2"), &set("eps2"), &set("eps3")};
    const char* const names[] = {"pass1_adcs_2.csv", "pass1_eps_2.csv", "pass1_eps_3.csv"};
    // failing runs one past the last set; at 3 no set fails and all three files are written.
    for (std::size_t failing = 0; failing <= all.size(); ++failing) {
        SCOPED_TRACE(failing);
        for (const char* name : names) fs::remove_all(dir.path() / name);
        for (std::size_t k = 0; k < all.size(); ++k) {
            if (k == failing) {
                fs::create_directory(dir.path() / names[k]);  // a folder is never replaced
            } else {
                dir.writeFile(names[k], "older");
            }
        }
        const std::vector<CsvWriteResult> results = writeCsvFiles(session, ',', all);
        // Results stop at the failing set: failing + 1 entries, or all three when none fails.
        ASSERT_EQ(results.size(), std::min(failing + 1, all.size()));
        for (std::size_t k = 0; k < all.size(); ++k) {
            const fs::path path = dir.path() / names[k];
            if (k < failing) {
                EXPECT_TRUE(results[k].ok) << results[k].status;
                // Each written file must equal csvContent of the session's source for its set.
                EXPECT_EQ(readFile(path.string()), csvContent(csvSource(session), ',', *all[k]));
            } else if (k == failing) {
                EXPECT_FALSE(results[k].ok);
                EXPECT_EQ(results[k].status, "Cannot write " + path.string() + ": Is a directory");
            } else {
                EXPECT_EQ(readFile(path.string()), "older") << names[k];
            }
        }
        for (const auto& entry : fs::directory_iterator(dir.path())) {
            // Temporary files carry "orvex-tmp" in their names, and none may remain after any
            // failure position.
            EXPECT_EQ(entry.path().string().find("orvex-tmp"), std::string::npos)
                << "temporary file left: " << entry.path();
        }
    }
}

}  // namespace
}  // namespace orvex
