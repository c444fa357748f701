// tavrel-motion-gen: writes the band's motion recording that the band simulator replays, one
// reading a line ("timestamp,ax,ay,az,gx,gy,gz": milliseconds, m/s², rad/s) at 50 readings a
// second: rest with gravity on z, then jabs, hooks and uppercuts, each with noise and a rest
// after it. A fixed seed and a generator of our own (the standard distributions differ between
// libraries) make the same file everywhere.
//
//   tavrel-motion-gen OUT.csv [SECONDS] [SEED]
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <string>

namespace {

constexpr int kRate = 50;
constexpr double kGravity = 9.81;
constexpr double kPi = 3.14159265358979323846;

// xorshift64*, then Box-Muller.
struct Noise {
  uint64_t state;
  double Uniform() {
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    return static_cast<double>((state * 2685821657736338717ULL) >> 11) / 9007199254740992.0;
  }
  double Normal(double sigma) {
    const double u = std::max(Uniform(), 1e-12), v = Uniform();
    return sigma * std::sqrt(-2.0 * std::log(u)) * std::cos(2.0 * kPi * v);
  }
};

// A smooth pulse over [0, 1]: out, then back (sin of a full period), peaking at `peak`.
double Pulse(double t, double peak) { return t < 0 || t > 1 ? 0.0 : peak * std::sin(2.0 * kPi * t); }
double Bump(double t, double peak) { return t < 0 || t > 1 ? 0.0 : peak * std::sin(kPi * t); }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: tavrel-motion-gen OUT.csv [SECONDS] [SEED]\n");
    return 2;
  }
  const double seconds = argc > 2 ? std::atof(argv[2]) : 12.0;
  Noise noise{argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 20261224ULL};
  std::FILE* out = std::fopen(argv[1], "w");
  if (!out) {
    std::perror(argv[1]);
    return 1;
  }
  std::fprintf(out, "# band motion: timestamp ms, accel x y z (m/s2), gyro x y z (rad/s); 50 Hz; tavrel-motion-gen seed %llu\n",
               static_cast<unsigned long long>(noise.state));
  const int total = static_cast<int>(seconds * kRate);
  // Punches in turn: 0 jab, 1 hook, 2 uppercut; each 0.4 s, then 0.6 to 1.2 s at rest.
  int kind = 0;
  double punchStart = 1.0, punchLength = 0.4;
  for (int i = 0; i < total; ++i) {
    const double t = static_cast<double>(i) / kRate;
    if (t > punchStart + punchLength) {
      kind = (kind + 1) % 3;
      punchStart = t + 0.6 + 0.6 * noise.Uniform();
    }
    const double p = (t - punchStart) / punchLength;
    double ax = 0, ay = 0, az = kGravity, gx = 0, gy = 0, gz = 0;
    switch (kind) {
      case 0:  // jab: straight out along x and back
        ax += Pulse(p, 38.0);
        gy += Bump(p, 1.5);
        break;
      case 1:  // hook: a sweep across y with a turn about z
        ay += Pulse(p, 30.0);
        ax += Bump(p, 12.0);
        gz += Pulse(p, 9.0);
        break;
      default:  // uppercut: up along z with a turn about x
        az += Pulse(p, 34.0);
        ax += Bump(p, 8.0);
        gx += Pulse(p, 7.5);
        break;
    }
    ax += noise.Normal(0.15);
    ay += noise.Normal(0.15);
    az += noise.Normal(0.15);
    gx += noise.Normal(0.02);
    gy += noise.Normal(0.02);
    gz += noise.Normal(0.02);
    std::fprintf(out, "%d,%.4f,%.4f,%.4f,%.4f,%.4f,%.4f\n", i * (1000 / kRate), ax, ay, az, gx, gy, gz);
  }
  return std::fclose(out) == 0 ? 0 : 1;
}
