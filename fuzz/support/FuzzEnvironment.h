#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace velmora::fuzz {

// Every target runs in the same surroundings, set up once before the first
// input (the support library defines LLVMFuzzerInitialize): the fuzzing
// thread is the main thread, the clock is virtual, the data home is a fresh
// private folder (in memory where the system offers one) removed at exit,
// reports stay off the network, and the console shows errors only.
//
// Call finishInput() at the end of each input: it runs what the input left
// on the main loop, so nothing piles up from one input to the next.
void finishInput();

// The input as text, the way the readers get a reply body.
inline std::string_view textOf(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// A property the target checks failed: prints `what` and aborts, which
// libFuzzer reports as a crash and saves the input for.
[[noreturn]] void fail(std::string_view what);

} // namespace velmora::fuzz
