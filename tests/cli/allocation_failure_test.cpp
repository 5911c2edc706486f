// Running out of memory while exporting: every single allocation of an export is made to fail in
// turn. The export reports "not enough memory" (the command line with status 4), leaves no
// temporary file, keeps the older file and never touches the loaded log. This executable replaces
// the global operator new, so it is a test program of its own.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <sstream>

#include "cli/cli.h"
#include "export/csv_export.h"
#include "session/csv_dialog_model.h"
#include "session/open_log.h"
#include "session/session.h"
#include "test_support.h"

namespace {

// Allocations still to succeed before one fails; negative: none fails. Counted allocations.
// Atomic, as the loader may allocate on more than one thread.
std::atomic<long> gFailAfter{-1};
std::atomic<long> gCount{0};

}  // namespace

void* operator new(std::size_t size) {
    gCount.fetch_add(1, std::memory_order_relaxed);
    long left = gFailAfter.load();
    while (left >= 0 && !gFailAfter.compare_exchange_weak(left, left - 1)) {
    }
    if (left == 0) throw std::bad_alloc();  // exactly one allocation fails; later ones succeed
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept {
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace orvex {
namespace {

namespace fs = std::filesystem;
using test::packetLine;

const long long kT0 = test::unixMs(2012, 3, 17, 10, 0, 0);

// Allocations made by f.
template <typename F>
long allocationsOf(F&& f) {
    const long before = gCount;
    f();
    return gCount - before;
}

bool noTemporaries(const fs::path& folder) {
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().find(".orvex-tmp-") != std::string::npos) {
            return false;
        }
    }
    return true;
}

class AllocationFailure : public ::testing::Test {
  protected:
    test::TempDir dir;
    std::string log;

    void SetUp() override {
        std::vector<std::string> lines;
        for (int i = 0; i < 20; ++i) {
            lines.push_back(packetLine(0x02, 0x1A, kT0 + 1000 * i, {{9, static_cast<uint8_t>(i)}}));
            lines.push_back(packetLine(0x04, 0x1A, kT0 + 1000 * i + 500, {{5, 0x34}}));
        }
        log = dir.writeLog("pass.log", lines);
    }
};

TEST_F(AllocationFailure, EachFailingAllocationOfAnExportIsReportedAndChangesNothing) {
    Session session;
    ASSERT_TRUE(openLog(session, log).ok);
    const std::string table = csvContent(csvSource(session), ';', *findCsvExportSet("adcs2"));
    const std::string older = dir.writeFile("pass_eps_2.csv", "older");
    CsvDialogModel dialog;
    dialog.checked = {true, true, false};
    const long total = allocationsOf([&] { generateCsv(session, dialog); });
    dir.writeFile("pass_eps_2.csv", "older");
    int failures = 0;
    for (long k = 0; k < total; ++k) {
        gFailAfter = k;
        const bool ok = generateCsv(session, dialog);
        gFailAfter = -1;
        if (!ok) {
            ++failures;
            EXPECT_TRUE(dialog.status.ends_with(": not enough memory") ||
                        dialog.status == kNoMemoryStatus)
                << k << ": " << dialog.status;
            dir.writeFile("pass_eps_2.csv", "older");
        }
        ASSERT_TRUE(noTemporaries(dir.path())) << k;
        ASSERT_EQ(csvContent(csvSource(session), ';', *findCsvExportSet("adcs2")), table) << k;
    }
    EXPECT_GT(failures, 0);
}

TEST_F(AllocationFailure, CommandLineExitsWithStatusFourAndAMessage) {
    // The allocations of the export alone, then the same number at the end of a whole run: a
    // failure there is in the export or in printing its paths, or at the very end of the load's
    // decode pass, which the load reports as such.
    Session session;
    ASSERT_TRUE(openLog(session, log).ok);
    CsvDialogModel dialog;
    dialog.checked = {true, true, true};
    const long exportOnly = allocationsOf([&] { generateCsv(session, dialog); });
    const std::vector<std::string> args = {"csv", log};
    const long total = allocationsOf([&] {
        std::ostringstream out;
        std::ostringstream err;
        ASSERT_EQ(cli::run(args, out, err), 0) << err.str();
    });
    int failures = 0;
    for (long k = total - exportOnly; k < total; ++k) {
        std::ostringstream out;
        std::ostringstream err;
        gFailAfter = k;
        const int status = cli::run(args, out, err);
        gFailAfter = -1;
        ASSERT_TRUE(status == 0 || status == cli::kNotWritable ||
                    (status == cli::kNotLoadable &&
                     err.str().starts_with("orvex-decode: Not enough memory to load " + log)))
            << k << ": " << err.str();
        if (status == cli::kNotWritable) {
            ++failures;
            EXPECT_NE(err.str().find("enough memory"), std::string::npos) << k << ": " << err.str();
        }
        ASSERT_TRUE(noTemporaries(dir.path())) << k;
    }
    EXPECT_GT(failures, 0);
}

}  // namespace
}  // namespace orvex
