// Random numbers and small vector helpers for the telemetry simulator.
#pragma once

#include <cmath>
#include <cstdint>
#include <random>

namespace orvex::simulate {

constexpr double kPi = 3.14159265358979323846;

// Random numbers built from raw 64-bit draws only, so that every standard library produces the
// same story. Each draw sits in its own statement: argument evaluation order is unspecified.
class Random {
  public:
    explicit Random(std::uint64_t seed) : engine_(seed) {}
    double uniform() { return static_cast<double>(engine_() >> 11) * 0x1.0p-53; }
    double uniform(double lo, double hi) { return lo + (hi - lo) * uniform(); }
    int integer(int lo, int hi) {
        return lo + static_cast<int>(engine_() % static_cast<std::uint64_t>(hi - lo + 1));
    }
    bool chance(double p) { return uniform() < p; }
    // Bell-shaped noise with standard deviation sigma (sum of four uniforms).
    double noise(double sigma) {
        double sum = 0.0;
        for (int i = 0; i < 4; ++i) sum += uniform();
        return (sum - 2.0) * 1.7320508075688772 * sigma;
    }

  private:
    std::mt19937_64 engine_;
};

struct Vec {
    double x = 0.0, y = 0.0, z = 0.0;
};

inline double dot(Vec a, Vec b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline Vec scaled(Vec v, double k) {
    return {v.x * k, v.y * k, v.z * k};
}
inline Vec rotX(Vec v, double a) {
    const double c = std::cos(a), s = std::sin(a);
    return {v.x, c * v.y - s * v.z, s * v.y + c * v.z};
}
inline Vec rotZ(Vec v, double a) {
    const double c = std::cos(a), s = std::sin(a);
    return {c * v.x - s * v.y, s * v.x + c * v.y, v.z};
}

}  // namespace orvex::simulate
