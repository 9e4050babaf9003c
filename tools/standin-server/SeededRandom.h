#pragma once

#include <cstddef>
#include <cstdint>

namespace standin {

// A small random generator whose sequence depends on nothing but its seed, on
// every compiler and library: the standard distributions are free to differ
// between library versions, and the data set must not.
class SeededRandom {
public:
    explicit SeededRandom(std::uint64_t seed) : state_(seed) {}

    std::uint64_t next();
    // Uniform in [0, 1).
    double unit();
    // Uniform in [low, high).
    double between(double low, double high);
    // Uniform in [0, count); 0 when count is 0.
    std::size_t index(std::size_t count);
    bool chance(double probability);
    // Roughly normal (sum of uniforms), mean 0 and standard deviation 1.
    double gaussian();

    // A well-mixed hash of two numbers, for values that must depend on a key
    // (a spot and an hour) without keeping a generator per key.
    static std::uint64_t mix(std::uint64_t a, std::uint64_t b);
    // mix() as a number uniform in [-1, 1).
    static double signedNoise(std::uint64_t a, std::uint64_t b);

private:
    std::uint64_t state_;
};

} // namespace standin
