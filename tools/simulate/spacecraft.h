// Simulated ORVEX-1 spacecraft, orbit and ground-station passes.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "sim_math.h"

namespace orvex::simulate {

using Bytes = std::array<std::uint8_t, 33>;  // index 0 unused: frame bytes are numbered 1 to 32

// How often the ground station hears the satellite. The default suits a few thousand frames: a
// frame every 2 to 5 s, passes 1 to 6 hours apart (about 1,200 frames a day). A mission archive
// of ten million frames at that pace would span 23 years and run its clock past what the clock
// reference can say, so long runs use a faster downlink and more passes: a frame every 0.5 to
// 0.7 s, 2.5 to 6 hours apart, about 5,400 frames a day and five years for ten million frames.
struct Cadence {
    int frameMinMs = 2000, frameMaxMs = 5000;
    double gapMinMinutes = 60.0, gapMaxMinutes = 360.0;
};
inline constexpr long long kLongRunFrames = 1000000;
// The cadence of a run of that many frames; runs up to kLongRunFrames keep the default, so the
// logs of tests and samples are unchanged.
inline Cadence cadenceFor(long long frames) {
    return frames > kLongRunFrames ? Cadence{500, 700, 150.0, 360.0} : Cadence{};
}

// The simulated satellite and its ground station: produces the telemetry log line by line.
class Spacecraft {
  public:
    Spacecraft(std::uint64_t seed, std::int64_t startMs, Cadence cadence = {});

    // The next log line: 157 characters, without its line end.
    std::string nextLine();

  private:
    // Housekeeping packets in the order the satellite cycles through them, then the rest.
    enum Kind { kObc1, kObc2, kEps1, kEps2, kEps3, kComm, kAdcs1, kAdcs2, kAdcs3, kClock, kBeacon };

    struct Env {
        bool sunlit = false;
        double soc = 0.0;     // battery state of charge, 0..1
        double charge = 0.0;  // charging effort after eclipse exit, 0..1
        double wave = 0.0;    // orbital temperature swing, -1..1
        Vec sun;              // sun direction, body axes
        Vec field;            // magnetic field, body axes, 10 nT
        Vec rate;             // body rates, mrad/s
    };

    Env environment(std::int64_t ms) const;
    void beginPass(std::int64_t ms);
    void resetsDuringGap(std::int64_t fromMs, std::int64_t toMs);
    void updateCounters();
    int chooseKind();
    void fillClock(Bytes& b);
    void fillObc(Bytes& b, const Env& e, bool second);
    void fillEps(Bytes& b, const Env& e, int subtype);
    void fillComm(Bytes& b, const Env& e);
    void fillAdcs(Bytes& b, const Env& e, int subtype);
    void fillBeacon(Bytes& b, const Env& e);

    double batteryVolts(const Env& e) const;
    double batteryTemp(const Env& e) const;
    double slowSwing() const;
    double passElevation() const;
    double solarTotal(const Env& e) const;
    std::int64_t uptime(std::int64_t bootMs) const { return (nowMs_ - bootMs) / 1000; }
    bool cameraPass() const { return passIndex_ % 7 == 3; }

    Random rng_;
    std::int64_t startMs_;
    double orbitPhase0_, beta_, eclipseHalf_, precession_, spin_, nutation_, phi0_, psi0_;
    double momentumA_, momentumB_, clockOffsetMs_, clockDriftMsPerDay_;
    std::array<double, 6> faceMaxMa_{};
    std::array<double, 3> accelBias_{}, gyroBias_{};
    int memoryCheck_, bootCount_, resetBit_;
    std::int64_t obcBootMs_, epsBootMs_, adcsBootMs_;
    std::array<int, 14> errors_{};
    std::array<int, 4> lostSteps_{};  // connection-lost times of ADCS, HK1, HK2, HK3
    std::int64_t telemetrySent_ = 0, telecommands_ = 0;
    Cadence cadence_;
    std::int64_t nowMs_, lastUpdateMs_, passStartMs_ = 0, passEndMs_ = 0;
    std::int64_t nextClockMs_ = 0, nextBeaconMs_ = 0;
    long long framesWritten_ = 0, passIndex_ = -1;
    int roundRobin_ = 0, beaconCount_ = 0, sequence_ = 0;
};

}  // namespace orvex::simulate
