#pragma once

#include <optional>

// The range a number from a server reply must lie in to count as a reading,
// checked once, where the reply is read, so that every screen shows the same
// value as missing: not a number, an infinity, or a value no 32-bit whole
// number holds (the largest whole number a row shows; 1e300 degrees would
// otherwise print three hundred digits, or turn infinite in single
// precision). The model readers (KRContainer, the model steps) and the
// synchronous client's records (RecordReader) all read through it. Any
// thread.
class ServerNumber {
public:
    // `number` when it lies in the range; none otherwise.
    static std::optional<double> reading(double number);
};
