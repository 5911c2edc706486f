// Scratch files and checks of the fuzz targets.
#include "fuzz_support.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "decode/packet_decoder.h"
#include "session/line_list.h"
#include "session/session.h"

namespace orvex::fuzz {
namespace {

namespace fs = std::filesystem;

// Creates a unique folder under TMPDIR, or /tmp when that is unset or empty. The destructor
// removes the folder through an error code, so a failed removal at exit does not throw.
struct ScratchFolder {
    std::string path;

    ScratchFolder() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = (base != nullptr && *base != '\0') ? base : "/tmp";
        pattern += "/orvex-fuzz-XXXXXX";
        // mkdtemp overwrites the XXXXXX in place, so pattern holds the real folder name
        // afterwards; if creation fails, fail aborts the run.
        if (::mkdtemp(pattern.data()) == nullptr) fail("cannot create a scratch folder", pattern);
        path = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

// NaN is unequal to itself, so without the second test two NaN chart values would count as
// different.
bool sameNumber(double a, double b) {
    return a == b || (std::isnan(a) && std::isnan(b));
}

bool sameChart(const ChartModel& a, const ChartModel& b) {
    // Comparing the sizes first lets the loop index both value arrays.
    if (a.values.size() != b.values.size()) return false;
    for (std::size_t k = 0; k < a.values.size(); ++k) {
        if (!sameNumber(a.values[k], b.values[k])) return false;
    }
    return a.labels == b.labels && a.automaticAxis == b.automaticAxis &&
           a.categoriesPerLabel == b.categoriesPerLabel;
}

std::string quoted(const Value& v) {
    return "\"" + v.valueText('.') + "\"";
}

void checkSameRow(const Session& selected, const Session& decoded, std::size_t row,
                  std::string_view context) {
    // A differing kind fails before any value is read, because the kind picks the decoder whose
    // parameter rows are compared.
    const PacketKind kind = selected.table.kind(row);
    if (kind != decoded.table.kind(row)) {
        fail("decode-all: row kind differs",
             "row " + std::to_string(row) + ": " + std::to_string(static_cast<int>(kind)) + " vs " +
                 std::to_string(static_cast<int>(decoded.table.kind(row))) + " in " +
                 std::string(context));
    }
    const PacketFamily* decoder = decoderOfKind(kind);
    if (decoder == nullptr) return;  // no values in either row
    for (const ParameterRow& parameter : decoder->rows) {
        const ParameterIndex index = parameter.index;
        const Value& a = selected.table.value(row, index);
        const Value& b = decoded.table.value(row, index);
        if (!(a == b)) {
            fail("decode-all: table value differs",
                 "row " + std::to_string(row) + ", index " + std::to_string(index) + ": " +
                     quoted(a) + " vs " + quoted(b) + " in " + std::string(context));
        }
    }
}

}  // namespace

void checkSameState(const Session& selected, const Session& decoded, std::string_view context) {
    const WindowModel& s = selected.model;
    const WindowModel& d = decoded.model;
    check(selected.table.rowCount() == decoded.table.rowCount(), "decode-all: row count differs",
          context);
    // Rows are numbered from 1, as the table indexes them.
    for (std::size_t row = 1; row <= selected.table.rowCount(); ++row) {
        checkSameRow(selected, decoded, row, context);
    }
    for (std::size_t index = 0; index < s.currentValues.size(); ++index) {
        if (s.currentValues[index] != d.currentValues[index]) {
            fail("decode-all: current value differs",
                 "index " + std::to_string(index) + ": \"" + s.currentValues[index] + "\" vs \"" +
                     d.currentValues[index] + "\" in " + std::string(context));
        }
    }
    // Each list is turned into texts through its own session, so lists from two sessions can be
    // compared.
    const auto same = [&](const LineList& a, const LineList& b) {
        return lineTexts(selected, a) == lineTexts(decoded, b);
    };
    check(same(s.seriesLines, d.seriesLines) && same(s.seriesValues, d.seriesValues) &&
              s.seriesCount == d.seriesCount,
          "decode-all: series lists differ", context);
    check(same(s.beaconLines, d.beaconLines), "decode-all: beacon list differs", context);
    check(same(s.timeFrameLines, d.timeFrameLines) && s.timeFrameCount == d.timeFrameCount,
          "decode-all: time-frame list differs", context);
    check(s.cubeFrameSelector.visible == d.cubeFrameSelector.visible &&
              s.cubeFrameSelector.minimum == d.cubeFrameSelector.minimum &&
              s.cubeFrameSelector.maximum == d.cubeFrameSelector.maximum &&
              s.cubeFrameSelector.position == d.cubeFrameSelector.position &&
              s.cubeFramePosition == d.cubeFramePosition &&
              s.cubeFramePositionVisible == d.cubeFramePositionVisible,
          "decode-all: scroll bar differs", context);
    check(s.chartTitle == d.chartTitle && sameChart(s.chart, d.chart), "decode-all: chart differs",
          context);
    check(s.cubePicture.faces == d.cubePicture.faces &&
              s.cubePicture.hasTime == d.cubePicture.hasTime &&
              s.cubePicture.timeText == d.cubePicture.timeText,
          "decode-all: cube differs", context);
}

void fail(std::string_view what, std::string_view detail) {
    // %.*s prints a string_view, which need not end in a NUL; the abort afterwards makes the
    // fuzzer record the input as a crash.
    std::fprintf(stderr, "fuzz check failed: %.*s\n", static_cast<int>(what.size()), what.data());
    if (!detail.empty()) {
        std::fprintf(stderr, "  detail: %.*s\n", static_cast<int>(detail.size()), detail.data());
    }
    std::abort();
}

const std::string& scratchFolder() {
    // A function-local static is created on first use and destroyed at exit, so each process has
    // one folder that is removed at the end.
    static const ScratchFolder folder;
    return folder.path;
}

void emptyScratchFolder() {
    std::error_code error;
    // Keeps the folder and removes only its contents; errors go to the error code, so an entry
    // that vanished meanwhile does not throw.
    for (const fs::directory_entry& entry : fs::directory_iterator(scratchFolder(), error)) {
        fs::remove_all(entry.path(), error);
    }
}

std::string writeScratchFile(std::string_view name, std::string_view bytes) {
    std::string path = scratchFolder() + "/" + std::string(name);
    // trunc replaces an earlier file of the same name; binary mode writes the bytes without
    // newline translation.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing before the check lets a failed flush show in the stream state.
    out.close();
    check(static_cast<bool>(out), "cannot write scratch file", path);
    return path;
}

std::string readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    check(static_cast<bool>(in), "cannot read file", path);
    // istreambuf_iterator reads every byte, whitespace included, without formatting.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string_view> nonEmptyLines(std::string_view text) {
    // CR LF is one terminator, but the empty line between CR and LF would be skipped anyway.
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    // The <= lets the last piece after the final terminator count; for "a\r\nb" the pieces are
    // "a", an empty one that is skipped, then "b", and start becomes 5 and ends the loop. Empty
    // text gives no lines.
    while (start <= text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        if (end > start) lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

}  // namespace orvex::fuzz
