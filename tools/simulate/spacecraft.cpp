// Simulated ORVEX-1 spacecraft: orbit, attitude, power, thermal and housekeeping counters, and
// the frames the ground station receives from it during its passes.
#include "spacecraft.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace orvex::simulate {

namespace {

// The Earth's rotation rate uses the sidereal day of 86164 s, in radians per second.
constexpr double kOrbitSeconds = 95.0 * 60.0;
constexpr double kInclination = 97.8 * kPi / 180.0;
constexpr double kEarthRate = 2.0 * kPi / 86164.0;
constexpr std::int64_t kMsPerDay = 86'400'000;

// Clamps to 0..255, then rounds half away from zero, e.g. 12.5 gives 13, 300 gives 255, -3 gives
// 0.
std::uint8_t toByte(double v) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 255.0)));
}
// Packs two decimal digits into one byte, e.g. 47 gives 0x47; only 0..99 fits.
std::uint8_t bcd(int v) {
    return static_cast<std::uint8_t>((v / 10) << 4 | (v % 10));
}
void put16le(Bytes& b, int at, int v) {
    b[at] = static_cast<std::uint8_t>(v & 0xFF);
    b[at + 1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
}
void put16be(Bytes& b, int at, int v) {
    b[at] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
    b[at + 1] = static_cast<std::uint8_t>(v & 0xFF);
}
void put32le(Bytes& b, int at, std::int64_t v) {
    // The mask keeps the low 31 bits, e.g. 2^31 + 5 would be stored as 5.
    const auto u = static_cast<std::uint32_t>(v & 0x7FFFFFFF);  // counters stay below 2^31
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(u >> (8 * i));
}
// Clamps to the signed 16-bit range before rounding, so put16le and put16be get a value that fits.
int word(double v) {
    return static_cast<int>(std::lround(std::clamp(v, -32768.0, 32767.0)));
}

// Raw reading of a battery thermistor for a temperature, by interpolation in its calibration
// (raw 40, 60, ..., 200).
double thermistorRaw(const std::array<double, 9>& curve, double degC) {
    // Uses the first segment whose upper point is at or above degC, and the last segment beyond
    // the curve's top, extrapolating linearly; e.g. 2.47 on the EPS curve falls in segment 3: 40 +
    // 20 * (2 + 1) = 100.
    for (int i = 1; i < 9; ++i)
        if (degC <= curve[i] || i == 8)
            return 40.0 + 20.0 * (i - 1 + (degC - curve[i - 1]) / (curve[i] - curve[i - 1]));
    return 40.0;
}
constexpr std::array<double, 9> kEpsBatteryCurve{-20.7, -11.49, -4.29, 2.47, 9.27,
                                                 15.57, 23.03,  30.87, 41.09};
constexpr std::array<double, 9> kObcBatteryCurve{-21.0, -12.09, -4.66, 2.25, 8.36,
                                                 14.69, 22.81,  30.52, 41.57};

// Solar-array current sensors, panel order X+, X-, Y+, Y-, Z+, Z-: mA = raw * gain - offset.
constexpr std::array<double, 6> kMpptGain{2.9788, 2.9736, 2.9599, 2.9705, 2.9862, 2.9539};
// Encoding inverts the formula, raw = (mA + offset) / gain; e.g. 0 mA on X+ gives 15.677 / 2.9788,
// about 5.3, byte 5.
constexpr std::array<double, 6> kMpptOffset{15.677, 14.65, 14.841, 15.05, 15.717, 11.962};
constexpr std::array<double, 6> kArrayVoltGain{0.0237, 0.0237, 0.0236, 0.0237, 0.0236, 0.0237};
// Body-frame outward normals in the same panel order as the tables above.
const std::array<Vec, 6> kFaceNormals{Vec{1, 0, 0},  Vec{-1, 0, 0}, Vec{0, 1, 0},
                                      Vec{0, -1, 0}, Vec{0, 0, 1},  Vec{0, 0, -1}};

// Errors per hour of the fourteen OBC error and overcurrent counters.
constexpr std::array<double, 14> kErrorRates{0.01, 0.002, 0.02, 0.01, 0.15, 0.4, 0.05,
                                             0.1,  0.3,   0.8,  0.6,  0.25, 0.2, 0.03};

}  // namespace

// Every random draw here and in nextLine happens in a fixed order, so reordering or adding a draw
// changes the whole story a given seed produces.
Spacecraft::Spacecraft(std::uint64_t seed, std::int64_t startMs, Cadence cadence)
    : rng_(seed), startMs_(startMs), cadence_(cadence) {
    orbitPhase0_ = rng_.uniform(-kPi, kPi);
    beta_ = rng_.uniform(0.0, 20.0) * kPi / 180.0;
    const double k = 6371.0 / 6971.0;  // Earth radius over orbit radius
    // Half the eclipse arc in orbit angle: with beta 0, sqrt(1 - k^2) is about 0.406, and acos
    // gives about 1.15 rad, so the eclipse covers about 2.3 of the 6.28 rad of each orbit, near 35
    // of the 95 minutes.
    eclipseHalf_ = std::acos(std::sqrt(1.0 - k * k) / std::cos(beta_));
    precession_ = rng_.uniform(0.6, 1.4) * kPi / 180.0;
    spin_ = rng_.uniform(0.1, 0.4) * kPi / 180.0;
    if (rng_.chance(0.5)) spin_ = -spin_;
    nutation_ = rng_.uniform(20.0, 70.0) * kPi / 180.0;
    phi0_ = rng_.uniform(0.0, 2.0 * kPi);
    psi0_ = rng_.uniform(0.0, 2.0 * kPi);
    momentumA_ = rng_.uniform(0.0, 2.0 * kPi);
    momentumB_ = rng_.uniform(0.0, kPi);
    for (double& m : faceMaxMa_) m = rng_.uniform(220.0, 270.0);
    for (double& b : accelBias_) b = rng_.uniform(-40.0, 40.0);
    for (double& b : gyroBias_) b = rng_.uniform(-25.0, 25.0);
    clockOffsetMs_ = rng_.uniform(2000.0, 6000.0);
    if (rng_.chance(0.5)) clockOffsetMs_ = -clockOffsetMs_;
    clockDriftMsPerDay_ = rng_.uniform(300.0, 700.0);
    memoryCheck_ = rng_.integer(0, 0xFFFF);
    bootCount_ = rng_.integer(12, 60);
    resetBit_ = 6;  // last boot was a power-on
    // The OBC booted 0.5 to 30 days before the start, the EPS up to 60 days before that, and the
    // ADCS with the OBC.
    obcBootMs_ = startMs - static_cast<std::int64_t>(rng_.uniform(0.5, 30.0) * kMsPerDay);
    epsBootMs_ = obcBootMs_ - static_cast<std::int64_t>(rng_.uniform(0.0, 60.0) * kMsPerDay);
    adcsBootMs_ = obcBootMs_;
    const double upHours = static_cast<double>(startMs - obcBootMs_) / 3.6e6;
    // Error counters start in proportion to the uptime so far, e.g. 0.8 per hour over 240 h with a
    // factor 1 gives 192.
    for (int i = 0; i < 14; ++i)
        errors_[i] = static_cast<int>(kErrorRates[i] * upHours * rng_.uniform(0.5, 1.5));
    // Time and the first pass both start at startMs, so the first frame carries that time.
    nowMs_ = startMs;
    lastUpdateMs_ = startMs;
    beginPass(startMs);
}

double Spacecraft::batteryVolts(const Env& e) const {
    // E.g. soc 0.97 with charge 1 just after eclipse gives 4.158 V; soc 0.77 at the end of eclipse
    // with charge 0 gives 3.974 V.
    return 3.42 + 0.72 * e.soc + 0.06 * e.charge;
}

double Spacecraft::batteryTemp(const Env& e) const {
    return 12.0 + 4.0 * e.wave + slowSwing();
}

// A swing over several days on top of the orbital one (season, attitude drift).
double Spacecraft::slowSwing() const {
    // Days since the start; the swing has a 5.3-day period and a 3 degree amplitude.
    const double days = static_cast<double>(nowMs_ - startMs_) / 8.64e7;
    return 3.0 * std::sin(2.0 * kPi * days / 5.3);
}

// 0 at the horizon at both ends of a pass, 1 at the highest point.
double Spacecraft::passElevation() const {
    // nextLine starts a new pass once nowMs_ passes passEndMs_, so during frame building the ratio
    // stays in 0..1; passes last 8 to 12 minutes, so the divisor is never zero.
    return std::sin(kPi * static_cast<double>(nowMs_ - passStartMs_) /
                    static_cast<double>(passEndMs_ - passStartMs_));
}

double Spacecraft::solarTotal(const Env& e) const {
    double total = 0.0;
    for (int f = 0; f < 6; ++f)
        if (e.sunlit) total += faceMaxMa_[f] * std::max(0.0, dot(e.sun, kFaceNormals[f]));
    return total;
}

// Depends only on ms and fixed parameters and draws no random numbers, so it can also be evaluated
// for other times, as fillEps does for the lagged panel temperatures.
Spacecraft::Env Spacecraft::environment(std::int64_t ms) const {
    Env e;
    const double t = static_cast<double>(ms - startMs_) / 1000.0;
    // Orbit angle counted from the sub-solar point; the eclipse is centred on +-pi.
    const double u = std::remainder(orbitPhase0_ + 2.0 * kPi * t / kOrbitSeconds, 2.0 * kPi);
    // Sunlit while u stays within pi - a of the sub-solar point.
    e.sunlit = std::fabs(u) <= kPi - eclipseHalf_;
    const double a = eclipseHalf_;
    // Angle since eclipse entry at u = pi - a; adding 4 pi keeps the fmod argument positive, so
    // tau lies in [0, 2 pi).
    const double tau = std::fmod(u - (kPi - a) + 4.0 * kPi, 2.0 * kPi);  // since eclipse entry
    if (tau < 2.0 * a) {
        // During eclipse the state of charge falls linearly from 0.97 to 0.77, and charge is not
        // set here.
        e.soc = 0.97 - 0.2 * tau / (2.0 * a);
    } else {
        // After eclipse exit charge starts at 1 and decays to e^-4, about 0.018, by the next
        // entry, so soc climbs from 0.77 back to about 0.966 and meets the eclipse value without a
        // jump.
        e.charge = std::exp(-4.0 * (tau - 2.0 * a) / (2.0 * kPi - 2.0 * a));
        e.soc = 0.97 - 0.2 * e.charge;
    }
    e.wave = std::cos(u - 1.6);  // warmest late in the sunlit arc

    // Orbit frame: x towards the sun's projection on the orbit plane, z the orbit normal.
    const Vec sunInertial{std::cos(beta_), 0.0, std::sin(beta_)};
    const Vec position{std::cos(u), std::sin(u), 0.0};
    // A dipole tilted 0.19 rad, turning with the Earth and tilted into the orbit frame by the
    // inclination; the field has the dipole's shape scaled by 2400, i.e. 2400 where the dipole is
    // perpendicular to the position and 4800 along it.
    const Vec dipole =
        rotX(rotZ(Vec{std::sin(0.19), 0.0, std::cos(0.19)}, kEarthRate * t), -kInclination);
    const double mr = -dot(dipole, position);
    const Vec fieldInertial{2400.0 * (3.0 * mr * position.x + dipole.x),
                            2400.0 * (3.0 * mr * position.y + dipole.y),
                            2400.0 * (3.0 * mr * position.z + dipole.z)};

    // Torque-free tumble of a symmetric body: Z-X-Z Euler angles about a fixed momentum axis.
    const double phi = phi0_ + precession_ * t, psi = psi0_ + spin_ * t;
    auto toBody = [&](Vec v) {
        // Applies the inverse rotations in reverse order: the momentum axis orientation first,
        // then precession phi, nutation and spin psi.
        return rotZ(rotX(rotZ(rotX(rotZ(v, -momentumA_), -momentumB_), -phi), -nutation_), -psi);
    };
    e.sun = toBody(sunInertial);
    e.field = toBody(fieldInertial);
    // Body angular rates of a torque-free symmetric top for these Euler angles; the angles advance
    // in radians per second, so the factor 1000 gives mrad/s.
    e.rate = scaled(Vec{precession_ * std::sin(nutation_) * std::sin(psi),
                        precession_ * std::sin(nutation_) * std::cos(psi),
                        precession_ * std::cos(nutation_) + spin_},
                    1000.0);
    return e;
}

void Spacecraft::beginPass(std::int64_t ms) {
    ++passIndex_;
    passStartMs_ = ms;
    // A pass lasts 8 to 12 minutes; its first clock frame is due 5 to 40 s in and its first beacon
    // 0 to 30 s in.
    passEndMs_ = ms + static_cast<std::int64_t>(rng_.uniform(8.0, 12.0) * 60000.0);
    nextClockMs_ = ms + static_cast<std::int64_t>(rng_.uniform(5.0, 40.0) * 1000.0);
    nextBeaconMs_ = ms + static_cast<std::int64_t>(rng_.uniform(0.0, 30.0) * 1000.0);
    // Each step counter has a 3% chance of reporting 1 to 12 lost steps, and the value holds for
    // the whole pass.
    for (int& lost : lostSteps_) lost = rng_.chance(0.03) ? rng_.integer(1, 12) : 0;
}

// Units that rebooted while the satellite was out of sight.
void Spacecraft::resetsDuringGap(std::int64_t fromMs, std::int64_t toMs) {
    const auto span = static_cast<double>(toMs - fromMs);
    // An OBC reset happens in 8% of gaps. The reset cause comes from the cumulative table: pick
    // below 0.40 gives bit 4, below 0.65 bit 3, and so on, and pick at or above 0.98 gives bit 0;
    // e.g. 0.7 gives bit 5.
    if (rng_.chance(0.08)) {
        const std::int64_t at = fromMs + static_cast<std::int64_t>(rng_.uniform() * span);
        const double pick = rng_.uniform();
        constexpr std::array<double, 6> kCumulative{0.40, 0.65, 0.80, 0.90, 0.95, 0.98};
        constexpr std::array<int, 7> kBits{4, 3, 5, 2, 6, 1, 0};  // watchdog first
        int i = 0;
        while (i < 6 && pick >= kCumulative[i]) ++i;
        resetBit_ = kBits[i];
        bootCount_ = (bootCount_ + 1) & 0x7FFF;
        // The ADCS reboots with the OBC; setting lastUpdateMs_ to the reset time makes
        // updateCounters count errors only from then on.
        obcBootMs_ = adcsBootMs_ = lastUpdateMs_ = at;
        errors_.fill(0);
        telemetrySent_ = telecommands_ = 0;
    }
    // EPS and ADCS also reboot on their own, in 1% and 2% of gaps.
    if (rng_.chance(0.01)) epsBootMs_ = fromMs + static_cast<std::int64_t>(rng_.uniform() * span);
    if (rng_.chance(0.02)) adcsBootMs_ = fromMs + static_cast<std::int64_t>(rng_.uniform() * span);
}

void Spacecraft::updateCounters() {
    const double hours = static_cast<double>(nowMs_ - lastUpdateMs_) / 3.6e6;
    lastUpdateMs_ = nowMs_;
    for (int k = 0; k < 14; ++k) {
        // Adding a uniform draw before truncation rounds stochastically, so counts match the
        // hourly rate on average; e.g. 0.8 per hour over a 10 s step adds about 0.0022, giving one
        // error with that chance.
        const double expected = kErrorRates[k] * hours + rng_.uniform();
        errors_[k] = (errors_[k] + static_cast<int>(expected)) & 0x7FFF;
    }
    // In 8% of frames 1 to 3 telecommands are counted.
    if (rng_.chance(0.08)) telecommands_ += rng_.integer(1, 3);
}

int Spacecraft::chooseKind() {
    // Clock frames take priority once due, but framesWritten_ only grows, so none goes out before
    // four frames have been written since construction; later ones follow every 50 to 70 s.
    if (nowMs_ >= nextClockMs_ && framesWritten_ >= 4) {
        nextClockMs_ = nowMs_ + static_cast<std::int64_t>(rng_.uniform(50.0, 70.0) * 1000.0);
        return kClock;
    }
    if (nowMs_ >= nextBeaconMs_) {
        nextBeaconMs_ = nowMs_ + static_cast<std::int64_t>(rng_.uniform(25.0, 35.0) * 1000.0);
        return kBeacon;
    }
    // The round robin advances only when a regular kind is chosen, so clock frames, beacons and
    // unknown frames do not skip any housekeeping kind.
    if (rng_.chance(0.02)) return -1;  // a packet kind the ground software does not know
    const int kind = roundRobin_;
    roundRobin_ = (roundRobin_ + 1) % 9;
    return kind;
}

void Spacecraft::fillClock(Bytes& b) {
    namespace chr = std::chrono;
    // The onboard clock runs ahead of or behind true time by the fixed offset plus a drift that
    // grows linearly, 300 to 700 ms per day.
    const double drift = clockDriftMsPerDay_ * static_cast<double>(nowMs_ - startMs_) / 8.64e7;
    const auto onboardMs = nowMs_ + static_cast<std::int64_t>(std::floor(clockOffsetMs_ + drift));
    // Truncated to whole seconds; the year is split into century and year BCD bytes, e.g. 2024
    // gives 0x20 and 0x24.
    const chr::sys_seconds stamp{chr::seconds{onboardMs / 1000}};
    const auto day = chr::floor<chr::days>(stamp);
    const chr::year_month_day ymd{day};
    const chr::hh_mm_ss<chr::seconds> hms{stamp - day};
    const int y = static_cast<int>(ymd.year());
    b[4] = 0x00;
    b[6] = bcd(y / 100);
    b[7] = bcd(y % 100);
    b[8] = bcd(static_cast<int>(static_cast<unsigned>(ymd.month())));
    b[9] = bcd(static_cast<int>(static_cast<unsigned>(ymd.day())));
    b[10] = bcd(static_cast<int>(hms.hours().count()));
    b[11] = bcd(static_cast<int>(hms.minutes().count()));
    b[12] = bcd(static_cast<int>(hms.seconds().count()));
    put32le(b, 13, uptime(obcBootMs_));
    b[17] = rng_.chance(0.03) ? 0 : 1;  // the oscillator is reported down now and then
}

void Spacecraft::fillObc(Bytes& b, const Env& e, bool second) {
    if (second) {
        b[4] = 0x1A;
        // The second OBC frame carries the fourteen counters as 16-bit little-endian words in
        // bytes 5 to 32.
        for (int k = 0; k < 14; ++k) put16le(b, 5 + 2 * k, errors_[k]);
        return;
    }
    b[4] = 0x19;
    const std::int64_t up = uptime(obcBootMs_);
    const double volts = batteryVolts(e), batteryT = batteryTemp(e);
    put32le(b, 5, up);
    b[9] = 0x1C;  // OBC-1 and COM-1 active, COM, ADCS and HK powered
    if (rng_.chance(0.005)) b[9] |= 0x02;
    // The reset cause bit is shown only during the first 8 hours after boot.
    b[10] = up < 8 * 3600 ? static_cast<std::uint8_t>(1 << resetBit_) : 0;
    b[11] = 0x40;  // heater enabled
    if (volts > 3.7) b[11] |= 0x20;
    if (cameraPass()) b[11] |= 0x04;
    if (lostSteps_[0] > 0) b[11] |= 0x02;
    if (lostSteps_[1] > 0) b[11] |= 0x01;
    b[12] = static_cast<std::uint8_t>((lostSteps_[2] > 0 ? 0x80 : 0) |
                                      (lostSteps_[3] > 0 ? 0x40 : 0) | (cameraPass() ? 0x20 : 0));
    put16le(b, 13, memoryCheck_);
    put16le(b, 15, bootCount_);
    // Mode 1 for the first 3 hours after boot, then 3 on camera passes and 2 otherwise; the low
    // nibble is 3 or 2 by the same camera test.
    const int mode = up < 3 * 3600 ? 1 : (cameraPass() ? 3 : 2);
    b[17] = static_cast<std::uint8_t>(mode << 4 | (cameraPass() ? 3 : 2));
    // The setting cycles 1 to 5, changing every third pass; e.g. passIndex_ 7 gives 7 / 3 % 5 + 1
    // = 3, and b[18] becomes 0x73.
    const int lpHpSetting = 1 + static_cast<int>(passIndex_ / 3 % 5);
    b[18] = static_cast<std::uint8_t>((passIndex_ % 16) << 4 | lpHpSetting);
    // Heater output rises 25 per degree below 8 degrees, e.g. 4 degrees gives 100.
    b[19] = toByte(batteryT < 8.0 ? (8.0 - batteryT) * 25.0 : 0.0);
    const double boardT = 18.0 + 5.0 * e.wave + slowSwing() + rng_.noise(0.3);
    // Temperatures are encoded as (T + 50) * 256 / 250, e.g. 20 degrees gives 71.68, byte 72.
    b[20] = toByte((boardT + 6.0 + 50.0) * 256.0 / 250.0);
    b[21] = toByte((boardT + 50.0) * 256.0 / 250.0);
    b[22] = toByte((volts + 0.04 + rng_.noise(0.01)) / 0.01779);
    b[23] = toByte((volts + rng_.noise(0.01) - 0.0818) / 0.0174);
    b[24] = toByte(thermistorRaw(kObcBatteryCurve, batteryT + rng_.noise(0.3)));
    b[25] = toByte(200.0 + rng_.noise(0.5));
    b[26] = toByte(128.0 + rng_.noise(0.5));
    for (int i = 0; i < 4; ++i) b[27 + i] = static_cast<std::uint8_t>(lostSteps_[i]);
}

void Spacecraft::fillEps(Bytes& b, const Env& e, int subtype) {
    b[4] = static_cast<std::uint8_t>(subtype);
    put32le(b, 5, uptime(epsBootMs_));
    // Status: bit 3 nominal, bit 1 charging, bit 0 solar power present.
    b[9] = static_cast<std::uint8_t>(0x08 | (e.sunlit ? 0x01 : 0) | (e.charge > 0.05 ? 0x02 : 0));
    b[10] = static_cast<std::uint8_t>(0x2D | (cameraPass() ? 0x40 : 0));  // load switches on
    // A default that the 0x19 frame overwrites with the battery voltage.
    b[11] = 0x80;
    const double volts = batteryVolts(e);
    const double load = 150.0 + 90.0 * passElevation() + (cameraPass() ? 80.0 : 0.0);
    const double solar = solarTotal(e);
    if (subtype == 0x19) {
        // Charging current is limited by the solar surplus over the load and by a ceiling that
        // falls from 450 mA just after eclipse to about 30 mA; a negative surplus is clamped to 0
        // below.
        const double chargeMa = e.sunlit ? std::min(solar - load, 30.0 + 420.0 * e.charge) : 0.0;
        b[11] = toByte((volts + rng_.noise(0.005) + 0.0668) / 0.018);
        b[12] = toByte(thermistorRaw(kEpsBatteryCurve, batteryTemp(e) + rng_.noise(0.3)));
        b[13] = toByte((std::max(0.0, chargeMa) + rng_.noise(3.0) + 32.461) / 6.0724);
        // The discharge current is a small 5 mA in sunlight and the whole load in eclipse.
        b[14] = toByte(((e.sunlit ? 5.0 : load) + rng_.noise(3.0) + 16.517) / 4.5998);
        b[15] = toByte((e.sunlit ? 40.0 : 20.0) / 9.76 + 2.0 + rng_.noise(0.3));
        b[16] = toByte((16.0 + 4.0 * e.wave + slowSwing() + 50.0) / 1.0026);
    } else if (subtype == 0x1A) {
        b[12] = toByte((volts + 0.04 + rng_.noise(0.01) - 0.0006) / 0.0177);
        b[13] = toByte((3.96 + rng_.noise(0.01)) / 0.0177);
        b[14] = toByte((3.31 + rng_.noise(0.01)) / 0.0177);
        b[15] = toByte((3.29 + rng_.noise(0.01)) / 0.0177);
        b[16] = toByte((42.0 + rng_.noise(1.5) + 4.3463) / 0.8839);
        b[17] = toByte(4.4264 / 0.8809);  // OBC2 and COM2 are switched off
        // COM1 draws most while transmitting high above the horizon.
        b[18] = toByte((60.0 + 140.0 * passElevation() + rng_.noise(4.0) + 10.88) / 2.5215);
        b[19] = toByte(13.063 / 2.5335);
        b[20] = toByte((25.0 + rng_.noise(1.0) + 6.2267) / 1.3354);
        b[21] = toByte(((cameraPass() ? 150.0 : 70.0) + rng_.noise(2.0) + 11.989) / 2.7738);
        b[22] = toByte((15.0 + 4.0 * e.wave + slowSwing() + 50.0) / 1.02);
    } else {
        // Panel temperatures follow the sun angle three minutes earlier, so a panel keeps warming
        // briefly after turning away.
        const Env lagged = environment(nowMs_ - 180'000);  // panels warm up with a delay
        for (int f = 0; f < 6; ++f) {
            const double c = e.sunlit ? std::max(0.0, dot(e.sun, kFaceNormals[f])) : 0.0;
            const double lit =
                lagged.sunlit ? std::max(0.0, dot(lagged.sun, kFaceNormals[f])) : 0.0;
            const double temp = -2.0 + 28.0 * e.wave + 8.0 * lit + slowSwing() + rng_.noise(0.4);
            double volts2 = e.sunlit ? 0.4 + 0.5 * std::max(0.0, 0.3 - c) : 0.05;
            // A lit panel reads 4.3 to 4.9 V, full at c of 0.25 and above, less 0.01 V per degree
            // over 25; e.g. c 0.1 at 35 degrees gives 4.3 + 0.24 - 0.1 = 4.44 V.
            if (c > 0.02) volts2 = 4.3 + 0.6 * std::min(1.0, 4.0 * c) - 0.01 * (temp - 25.0);
            const double ma = faceMaxMa_[f] * c + (c > 0.0 ? rng_.noise(2.0) : 0.0);
            b[13 + f] = toByte((volts2 + rng_.noise(0.01)) / kArrayVoltGain[f]);
            b[19 + f] = toByte((std::max(0.0, ma) + kMpptOffset[f]) / kMpptGain[f]);
            b[25 + f] = toByte((temp + 50.0) / 1.02);
        }
        b[31] = toByte((20.0 + 4.0 * e.wave + slowSwing() + 50.0) * 256.0 / 250.0 / 1.214);
    }
}

void Spacecraft::fillComm(Bytes& b, const Env& e) {
    b[4] = 0x19;
    // Telemetry packets: a beacon every 10 s since the COMM unit booted, plus the pass traffic.
    put32le(b, 5, uptime(obcBootMs_) / 10 + telemetrySent_);
    put32le(b, 9, telecommands_);
    // Signal strength rises with elevation across the pass.
    b[13] = toByte(230.0 + 1.75 * (-112.0 + 28.0 * passElevation() + rng_.noise(1.5)));
    b[14] = toByte(64.0 + 14.0 + 5.0 * e.wave + 6.0 * passElevation() + rng_.noise(0.5));
}

void Spacecraft::fillAdcs(Bytes& b, const Env& e, int subtype) {
    b[4] = static_cast<std::uint8_t>(subtype);
    if (subtype == 0x1A) {
        // Gyro words: raw digits and the rate channel (mrad/s = w * slope + offset), per axis.
        constexpr std::array<double, 3> kSlope{3.139882887793853, 2.991333522546756,
                                               2.948285102717289};
        constexpr std::array<double, 3> kOffset{-6869.776292, -6643.075933, -6403.721461};
        // Gyro axes 0, 1, 2 read the body Z, X and Y rates.
        const std::array<double, 3> rate{e.rate.z, e.rate.x, e.rate.y};
        for (int axis = 0; axis < 3; ++axis) {
            const double mrad = rate[axis] + rng_.noise(0.3);
            put16le(b, 5 + 4 * axis, word(14.3 * mrad + gyroBias_[axis] + rng_.noise(2.0)));
            // Inverts the rate calibration, w = (mrad - offset) / slope; e.g. 0 mrad/s on axis 0
            // gives 6869.78 / 3.1399, about 2188.
            put16le(b, 7 + 4 * axis, word((mrad - kOffset[axis]) / kSlope[axis]));
        }
        // Accelerations (near zero in free fall) and the field, big-endian, in Z, X, Y order.
        for (int axis = 0; axis < 3; ++axis)
            put16be(b, 17 + 2 * axis, word(accelBias_[axis] + rng_.noise(2.0)));
        put16be(b, 23, word((e.field.z + rng_.noise(3.0) - 3035.0) / 0.8231));
        put16be(b, 25, word((e.field.x + rng_.noise(3.0) - 3120.0) / 0.8069));
        put16be(b, 27, word((e.field.y + rng_.noise(3.0) - 434.0) / 0.8016));
        return;
    }
    put32le(b, 5, uptime(adcsBootMs_));
    // Status 2 while the ADCS uptime is below 600, 1 afterwards.
    b[9] = uptime(adcsBootMs_) < 600 ? 0x02 : 0x01;
    b[10] = 0x3F;
    if (subtype == 0x19) {
        b[11] = 0xA0;
        b[15] = cameraPass() ? 2 : 0;
        b[16] = toByte(((cameraPass() ? 80.0 : 0.0) + rng_.noise(0.8) + 3.0368) / 0.5742);
        b[17] =
            toByte((16.0 + 4.0 * e.wave + slowSwing() + rng_.noise(0.3) + 50.0) * 256.0 / 250.0);
    } else {
        for (int f = 0; f < 6; ++f) {
            const double c = e.sunlit ? std::max(0.0, dot(e.sun, kFaceNormals[f])) : 0.0;
            // Sun sensors read about 3 in the dark and about 243 face-on to the sun.
            b[11 + f] = toByte(3.0 + 240.0 * c + rng_.noise(1.0));
        }
    }
}

void Spacecraft::fillBeacon(Bytes& b, const Env& e) {
    b[4] = 0x01;
    char text[64];
    const double volts = batteryVolts(e);
    // Beacons cycle through four texts in order, one per beacon frame.
    switch (beaconCount_++ % 4) {
        case 0:
            std::snprintf(text, sizeof text, "ORVEX-1 BAT %.2fV T%+dC %s", volts,
                          static_cast<int>(std::lround(batteryTemp(e))),
                          volts > 3.7 ? "OK" : "LOW");
            break;
        case 1:
            std::snprintf(text, sizeof text, "ORVEX-1 MODE %d BOOTS %d",
                          uptime(obcBootMs_) < 3 * 3600 ? 1 : 2, bootCount_);
            break;
        case 2:
            std::snprintf(text, sizeof text, "ORVEX-1 SA %dmA %s",
                          static_cast<int>(std::lround(solarTotal(e))),
                          e.sunlit ? "SUNLIT" : "ECLIPSE");
            break;
        default:
            std::snprintf(text, sizeof text, "ORVEX-1 HELLO FROM ORBIT");
            break;
    }
    const std::string_view view(text);
    // Text is cut or padded with spaces to exactly 28 bytes, filling bytes 5 to 32.
    for (int i = 0; i < 28; ++i)
        b[5 + i] = static_cast<std::uint8_t>(i < static_cast<int>(view.size()) ? view[i] : ' ');
}

std::string Spacecraft::nextLine() {
    // Once time has passed the pass end, a gap is drawn, reboots are simulated inside it, and the
    // clock jumps to a new pass before this frame is built.
    if (nowMs_ > passEndMs_) {
        const std::int64_t gapMs = static_cast<std::int64_t>(
            rng_.uniform(cadence_.gapMinMinutes, cadence_.gapMaxMinutes) * 60000.0);
        resetsDuringGap(nowMs_, nowMs_ + gapMs);
        nowMs_ += gapMs;
        beginPass(nowMs_);
    }
    updateCounters();
    const Env env = environment(nowMs_);
    Bytes b{};
    // A 16-bit little-endian sequence number that wraps from 0xFFFF to 0.
    b[2] = static_cast<std::uint8_t>(sequence_ & 0xFF);
    b[3] = static_cast<std::uint8_t>((sequence_ >> 8) & 0xFF);
    sequence_ = (sequence_ + 1) & 0xFFFF;
    const int kind = chooseKind();
    switch (kind) {
        case kClock:
            b[1] = 0x00;
            fillClock(b);
            break;
        case kObc1:
        case kObc2:
            b[1] = 0x01;
            fillObc(b, env, kind == kObc2);
            break;
        case kEps1:
        case kEps2:
        case kEps3:
            b[1] = 0x02;
            // The subtype is 0x19 plus the distance of kind from kEps1.
            fillEps(b, env, 0x19 + kind - kEps1);
            break;
        case kComm:
            b[1] = 0x03;
            fillComm(b, env);
            break;
        case kAdcs1:
        case kAdcs2:
        case kAdcs3:
            b[1] = 0x04;
            fillAdcs(b, env, 0x19 + kind - kAdcs1);
            break;
        case kBeacon:
            b[1] = 0x07;
            fillBeacon(b, env);
            break;
        // Unknown frames are type 5 with subtype 0x19 or type 6 with a random subtype, and carry
        // random payload bytes.
        default: {
            const int type = rng_.integer(5, 6);
            b[1] = static_cast<std::uint8_t>(type);
            b[4] = type == 5 ? 0x19 : static_cast<std::uint8_t>(rng_.integer(0, 255));
            for (int i = 5; i <= 32; ++i) b[i] = static_cast<std::uint8_t>(rng_.integer(0, 255));
        }
    }
    // Every frame counts toward telemetrySent_, unknown ones included.
    ++telemetrySent_;
    ++framesWritten_;

    static constexpr char kHex[] = "0123456789ABCDEF";
    // Byte i goes in hex at columns 4 + 3i and 5 + 3i, so byte 1 fills columns 7 and 8 and byte 32
    // columns 100 and 101, with spaces between; b[0] is not written.
    std::string line(157, ' ');
    line.replace(0, 6, "PACKET");
    for (int i = 1; i <= 32; ++i) {
        line[4 + 3 * i] = kHex[b[i] >> 4];
        line[5 + 3 * i] = kHex[b[i] & 0x0F];
    }
    // The receive time is 50 to 450 ms after the frame time and fills columns 144 to 156, the last
    // of the 157.
    const std::int64_t receivedMs = nowMs_ + rng_.integer(50, 450);  // link and ground latency
    char digits[32];
    std::snprintf(digits, sizeof digits, "%013lld", static_cast<long long>(receivedMs));
    line.replace(144, 13, digits, 13);
    // Time advances only after the line is formatted, so the next frame starts one cadence step
    // later.
    nowMs_ += rng_.integer(cadence_.frameMinMs, cadence_.frameMaxMs);
    return line;
}

}  // namespace orvex::simulate
