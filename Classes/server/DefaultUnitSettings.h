#pragma once

#include <array>
#include <mutex>
#include <optional>
#include <string>

class KRAPIGetDefaultUnits;

// The four unit settings a locale's default units (KRAPIGetDefaultUnits) are
// stored under, by the application delegate and by the first-run wizard
// alike. The answer may come late: a unit the user has chosen since the
// request went out stays as chosen, so whoever asks notes the stored units
// first. Thread-safe.
class DefaultUnitSettings {
public:
    // Notes how the four settings stand as the request goes out. Until then
    // nothing counts as chosen meanwhile.
    void noteAsked();
    // Stores the index of each unit word of the reply that its list holds
    // ("units_distance" "km" "mi", "units_wave_height" "m" "ft",
    // "units_wind_speed" "kph" "kts" "mps" "mph", "units_temperature" "c"
    // "f"), in that order. A missing or unknown word, or a unit chosen since
    // noteAsked(), leaves its setting as it is.
    void storeReply(const KRAPIGetDefaultUnits& reply) const;
    // Where the server could not be asked: the settings store's own defaults
    // (mi, ft, mph, °F), except for a unit chosen since noteAsked().
    void storeFallbacks() const;

private:
    bool chosenSinceAsked(std::size_t setting) const;

    mutable std::mutex lock_;
    // Nothing to compare with before noteAsked().
    bool noted_ = false;
    // The stored form of each setting when asked; none when absent.
    std::array<std::optional<std::string>, 4> whenAsked_;
};
