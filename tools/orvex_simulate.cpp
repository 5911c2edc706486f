// orvex-simulate: writes a synthetic, fully deterministic ORVEX-1 telemetry log.
//
// Usage:
//   orvex-simulate [--frames N] [--seed S] [--start "YYYY-MM-DD HH:MM:SS"]
//                  [--malformed FRACTION] [--output FILE]
//                  [--passes-to DIR [--second-station FRACTION]]
//   orvex-simulate --live [--rate N] [--frames N] [--seed S] [--malformed F] --output FILE
//
//   --frames N          number of frame lines (default 5000)
//   --seed S            seed of the simulated story; equal seeds give equal bytes (default 1)
//   --start TIME        UTC receive time of the first frame (default "2012-03-17 00:00:00")
//   --malformed F       share of lines to damage, 0 to 1 (default 0): truncated lines, non-hex
//                       characters, lower-case hex, missing receive times, garbage bytes and
//                       inserted empty lines
//   --output FILE       write to FILE instead of standard output
//   --passes-to DIR     write one log per pass into the folder DIR instead, named
//                       pass-YYYYMMDD-HHMMSS-a.log after the pass's first receive time
//   --second-station F  with --passes-to: a second station hears a share F (0 to 1) of the
//                       passes too and writes pass-...-b.log: its receive times 0.15 to 2.5 s
//                       later, the pass's first and last minute or so and 8 % of the frames
//                       missing (the frames two stations heard, for archive demos and tests);
//                       on those passes the first station misses 5 % of the frames
//   --help, --version   print this usage or the version and stop
//   --live              append to FILE as a receiver does during a pass: --rate frames a second
//                       (default 1), now and then a line in two writes, until --frames are
//                       written or SIGINT/SIGTERM; the receive times start at the present
//
// Examples:
//   orvex-simulate --frames 3000 --seed 7 --output pass.log
//   orvex-simulate --start "2013-01-01 12:00:00" --malformed 0.02 > damaged.log
//   orvex-simulate --frames 4000 --passes-to archive --second-station 0.5
//
// A line is "PACKET", a blank, the 32 frame bytes as upper-case hex pairs separated by single
// blanks, blanks up to column 144, and the receive time in milliseconds since 1970-01-01 UTC as
// 13 digits in columns 145-157; every line ends with CR LF.
//
// The story: ground-station passes of 8 to 12 minutes with a frame every 2 to 5 seconds, apart
// by 1 to 6 hours. The satellite flies a 95-minute orbit with about 35 minutes of eclipse and
// tumbles slowly, so solar-array currents, sun sensors, gyros and the magnetometer follow its
// attitude; the battery charges in sunlight and discharges in eclipse; temperatures swing with
// the orbit. The on-board clock starts a few seconds off and drifts by about half a second a
// day. Counters only grow, apart from the occasional reset of a unit between passes.
// Runs of more than a million frames are a mission archive: a faster downlink and more passes a
// day, so ten million frames span about five years (see Cadence).
//
// Build: this file together with tools/simulate/*.cpp, C++20, standard library only.

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "simulate/line_damage.h"
#include "simulate/live_writer.h"
#include "simulate/pass_files.h"
#include "simulate/sim_math.h"
#include "simulate/spacecraft.h"

namespace {

constexpr const char* kUsage =
    "Usage: orvex-simulate [--frames N] [--seed S] [--start \"YYYY-MM-DD HH:MM:SS\"]\n"
    "                      [--malformed FRACTION] [--output FILE]\n"
    "                      [--passes-to DIR [--second-station FRACTION]]\n"
    "       orvex-simulate --live [--rate N] [--frames N] [--seed S] [--malformed FRACTION]\n"
    "                      --output FILE\n"
    "\n"
    "Writes a synthetic, deterministic ORVEX-1 telemetry log.\n"
    "\n"
    "Options:\n"
    "  --frames N          number of frame lines (default 5000)\n"
    "                      (above 1000000: an archive's cadence, five years per 10^7)\n"
    "  --seed S            seed of the simulated story; equal seeds give equal bytes (default 1)\n"
    "  --start TIME        UTC receive time of the first frame (default \"2012-03-17 00:00:00\")\n"
    "  --malformed F       share of lines to damage, 0 to 1 (default 0)\n"
    "  --output FILE       write to FILE instead of standard output\n"
    "  --passes-to DIR     write one log per pass into DIR instead (pass-YYYYMMDD-HHMMSS-a.log)\n"
    "  --second-station F  with --passes-to: a second station's copy of a share F of the passes\n"
    "                      (pass-...-b.log: later receive times, some frames missing)\n"
    "  --live              append to FILE at --rate frames a second (default 1) as a receiver\n"
    "                      does, until --frames are written or SIGINT/SIGTERM\n"
    "  --help              show this help\n"
    "  --version           show the version\n";

std::int64_t unixMs(int y, int mo, int d, int h, int mi, int s) {
    using namespace std::chrono;
    const sys_days day{year{y} / month{static_cast<unsigned>(mo)} / d};
    return (day.time_since_epoch().count() * 86400LL + h * 3600LL + mi * 60LL + s) * 1000LL;
}

struct Live {
    bool on = false;
    double rate = 1.0;
};

struct Archive {
    std::string folder;  // --passes-to
    double secondStation = 0.0;
    bool secondGiven = false;
};

// Empty when the options are good, else what is wrong with them.
std::string parseOptions(int argc, char** argv, long long& frames, std::uint64_t& seed,
                         std::int64_t& startMs, double& malformed, std::string& output, Live& live,
                         Archive& archive) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view name(argv[i]);
        if (name == "--live") {
            live.on = true;
            continue;
        }
        const bool known = name == "--frames" || name == "--seed" || name == "--malformed" ||
                           name == "--rate" || name == "--output" || name == "--passes-to" ||
                           name == "--second-station" || name == "--start";
        if (!known) return "unknown option " + std::string(name);
        if (i + 1 >= argc) return std::string(name) + " needs a value";
        const char* value = argv[++i];
        if (*value == '\0') return std::string(name) + " needs a value, not an empty one";
        char* end = nullptr;
        if (name == "--frames") {
            frames = std::strtoll(value, &end, 10);
            if (*end != '\0' || frames < 0) return "--frames takes a whole number, 0 or more";
        } else if (name == "--seed") {
            seed = std::strtoull(value, &end, 10);
            if (*end != '\0' || *value == '-') return "--seed takes a whole number, 0 or more";
        } else if (name == "--malformed") {
            malformed = std::strtod(value, &end);
            if (*end != '\0' || !(malformed >= 0.0 && malformed <= 1.0))
                return "--malformed takes a fraction from 0 to 1";
        } else if (name == "--rate") {
            live.rate = std::strtod(value, &end);
            if (*end != '\0' || !(live.rate > 0.0 && live.rate <= 100000.0))
                return "--rate takes frames a second, above 0 and at most 100000";
        } else if (name == "--output") {
            output = value;
        } else if (name == "--passes-to") {
            archive.folder = value;
        } else if (name == "--second-station") {
            archive.secondStation = std::strtod(value, &end);
            archive.secondGiven = true;
            if (*end != '\0' || !(archive.secondStation >= 0.0 && archive.secondStation <= 1.0))
                return "--second-station takes a fraction from 0 to 1";
        } else if (name == "--start") {
            int y, mo, d, h, mi, s;
            char tail;
            const int fields =
                std::sscanf(value, "%4d-%2d-%2d %2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &tail);
            const char* const startForm = "--start takes \"YYYY-MM-DD HH:MM:SS\" from 1970 to 2199";
            if (fields != 6) return startForm;
            const std::chrono::year_month_day ymd{std::chrono::year{y},
                                                  std::chrono::month{static_cast<unsigned>(mo)},
                                                  std::chrono::day{static_cast<unsigned>(d)}};
            if (mo < 1 || mo > 12 || d < 1 || d > 31 || !ymd.ok() || y < 1970 || y > 2199 ||
                h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59)
                return startForm;
            startMs = unixMs(y, mo, d, h, mi, s);
        }
    }
    // One destination, a second station only for a folder of passes, and no live passes.
    if (!archive.folder.empty() && (!output.empty() || live.on))
        return "--passes-to takes neither --output nor --live";
    if (archive.secondGiven && archive.folder.empty()) return "--second-station needs --passes-to";
    if (live.on && output.empty()) return "--live needs --output FILE";
    return {};
}

}  // namespace

// --passes-to: the same lines as the single log, one file per pass.
int writePasses(long long frames, std::uint64_t seed, std::int64_t startMs, double malformed,
                const Archive& archive) {
    std::error_code ec;
    std::filesystem::create_directories(archive.folder, ec);
    orvex::simulate::Spacecraft spacecraft(seed, startMs, orvex::simulate::cadenceFor(frames));
    orvex::simulate::Random damageRng(seed ^ 0x9E3779B97F4A7C15ULL);
    orvex::simulate::PassFiles passes(archive.folder, archive.secondStation, seed);
    std::string scratch;
    bool ok = true;
    for (long long n = 0; n < frames && ok; ++n) {
        std::string line = spacecraft.nextLine();
        if (malformed > 0.0 && damageRng.chance(malformed))
            orvex::simulate::damageLine(line, scratch, damageRng);
        if (!scratch.empty()) ok = passes.add("");  // an empty line went in ahead of it
        scratch.clear();
        ok = ok && passes.add(line);
    }
    return ok && passes.finish() ? 0 : 4;
}

// Status 0 when standard output took everything, else 4 with the reason, as the other programs.
int standardOutputWritten() {
    if (std::fflush(stdout) == 0 && std::fclose(stdout) == 0) return 0;
    std::fprintf(stderr, "orvex-simulate: Cannot write standard output: %s\n",
                 std::strerror(errno));
    return 4;
}

int main(int argc, char** argv) {
    if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
        std::fputs(kUsage, stdout);
        return standardOutputWritten();
    }
    if (argc == 2 && std::string_view(argv[1]) == "--version") {
        std::printf("orvex-simulate %s\n", ORVEX_VERSION);
        return standardOutputWritten();
    }
    long long frames = 5000;
    std::uint64_t seed = 1;
    std::int64_t startMs = unixMs(2012, 3, 17, 0, 0, 0);
    double malformed = 0.0;
    std::string output;
    Live live;
    Archive archive;
    bool framesGiven = false;
    for (int i = 1; i < argc; ++i)
        framesGiven = framesGiven || std::string_view(argv[i]) == "--frames";
    if (const std::string problem =
            parseOptions(argc, argv, frames, seed, startMs, malformed, output, live, archive);
        !problem.empty()) {
        std::fprintf(stderr,
                     "orvex-simulate: %s\n"
                     "usage: orvex-simulate [--frames N] [--seed S] "
                     "[--start \"YYYY-MM-DD HH:MM:SS\"] [--malformed FRACTION] [--output FILE]\n"
                     "                      [--passes-to DIR [--second-station FRACTION]]\n"
                     "       orvex-simulate --live [--rate N] [--frames N] [--seed S] "
                     "[--malformed FRACTION] --output FILE\n",
                     problem.c_str());
        return 1;
    }
    if (!archive.folder.empty()) {
        return writePasses(frames, seed, startMs, malformed, archive);
    }
    if (live.on) {
        bool startGiven = false;
        for (int i = 1; i < argc; ++i)
            startGiven = startGiven || std::string_view(argv[i]) == "--start";
        if (!startGiven) {
            startMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
        }
        orvex::simulate::Spacecraft spacecraft(seed, startMs);
        return orvex::simulate::writeLive(
            spacecraft, {output, live.rate, framesGiven ? frames : -1, malformed, seed});
    }
    std::FILE* out = output.empty() ? stdout : std::fopen(output.c_str(), "wb");
    if (out == nullptr) {
        std::fprintf(stderr, "orvex-simulate: cannot write %s: %s\n", output.c_str(),
                     std::strerror(errno));
        return 4;
    }
    orvex::simulate::Spacecraft spacecraft(seed, startMs, orvex::simulate::cadenceFor(frames));
    // Damage draws from its own generator, so the undamaged lines stay those of the plain log.
    orvex::simulate::Random damageRng(seed ^ 0x9E3779B97F4A7C15ULL);
    std::string buffer;
    buffer.reserve(1 << 20);
    bool ok = true;
    for (long long n = 0; n < frames; ++n) {
        std::string line = spacecraft.nextLine();
        if (malformed > 0.0 && damageRng.chance(malformed))
            orvex::simulate::damageLine(line, buffer, damageRng);
        buffer += line;
        buffer += "\r\n";
        if (buffer.size() >= (1u << 20) || n + 1 == frames) {
            ok = ok && std::fwrite(buffer.data(), 1, buffer.size(), out) == buffer.size();
            buffer.clear();
        }
    }
    ok = (std::fflush(out) == 0) && ok;
    if (out != stdout) ok = (std::fclose(out) == 0) && ok;
    if (!ok) {
        std::fprintf(stderr, "orvex-simulate: cannot write %s: %s\n",
                     output.empty() ? "standard output" : output.c_str(), std::strerror(errno));
        return 4;
    }
    return 0;
}
