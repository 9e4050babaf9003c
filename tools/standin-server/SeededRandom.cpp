#include "tools/standin-server/SeededRandom.h"

namespace standin {

namespace {

// splitmix64: a full-period generator with good mixing, tiny and well known.
std::uint64_t splitmix(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

double toUnit(std::uint64_t bits) {
    return static_cast<double>(bits >> 11) * 0x1.0p-53;
}

} // namespace

std::uint64_t SeededRandom::next() {
    return splitmix(state_);
}

double SeededRandom::unit() {
    return toUnit(next());
}

double SeededRandom::between(double low, double high) {
    return low + (high - low) * unit();
}

std::size_t SeededRandom::index(std::size_t count) {
    if (count == 0) {
        return 0;
    }
    return static_cast<std::size_t>(next() % count);
}

bool SeededRandom::chance(double probability) {
    return unit() < probability;
}

double SeededRandom::gaussian() {
    // Irwin-Hall with twelve terms: variance 1, and bounded, so no outlier
    // ever puts a spot on the other side of the world.
    double sum = 0.0;
    for (int i = 0; i < 12; ++i) {
        sum += unit();
    }
    return sum - 6.0;
}

std::uint64_t SeededRandom::mix(std::uint64_t a, std::uint64_t b) {
    std::uint64_t state = a * 0xD1B54A32D192ED03ULL + b;
    splitmix(state);
    return splitmix(state);
}

double SeededRandom::signedNoise(std::uint64_t a, std::uint64_t b) {
    return toUnit(mix(a, b)) * 2.0 - 1.0;
}

} // namespace standin
