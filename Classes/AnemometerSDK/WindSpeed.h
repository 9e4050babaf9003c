#pragma once

// Speed conversions of a number holding metres per second, shared by the
// wind-meter unit texts and the observation store. Each is computed in double
// precision and handed back rounded to float, as stored values are.
class WindSpeed {
public:
    static float mps(double metresPerSecond);
    static float mph(double metresPerSecond);
    static float kph(double metresPerSecond);
    static float knots(double metresPerSecond);
    static float mach(double metresPerSecond);
    // The Beaufort force, 0 to 12 (strictly below a force's upper bound gives
    // that force, compared in single precision); not a number gives 0.
    static int beaufort(double metresPerSecond);
    // The way back: a speed inside the force's own band, so that converting
    // it again gives the same force. Anything but a whole force of 0 to 12
    // gives 0.
    static float metresPerSecondOfBeaufort(double force);

    static constexpr double kMilesPerHourPerMetrePerSecond = 2.2369362920544;
    static constexpr double kKnotsPerMetrePerSecond = 1.9438;
    static constexpr double kKilometresPerHourPerMetrePerSecond = 3.6;
    static constexpr double kMachPerMetrePerSecond = 0.0029;
};
