// fnd::format, which builds every report and many texts from values that
// come from outside (server texts, numbers, JSON values): any conversion
// string with any arguments. The first part of the input is the conversion
// string, the rest chooses and fills the arguments.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "fuzz/support/FuzzEnvironment.h"
#include "platform/foundation/Format.h"

namespace {

volatile std::size_t formatSink = 0;

// Arguments hold texts and values by reference: `kept` keeps them alive.
struct KeptArguments {
    std::vector<std::string> texts;
    std::vector<fnd::Value> values;
};

fnd::FormatArgument nextArgument(FuzzedDataProvider& input, KeptArguments& kept) {
    static const int kAddress = 0;
    switch (input.ConsumeIntegralInRange<int>(0, 8)) {
    case 0:
        return fnd::FormatArgument::from(input.ConsumeIntegral<std::int64_t>());
    case 1:
        return fnd::FormatArgument::from(input.ConsumeIntegral<std::uint64_t>());
    case 2:
        return fnd::FormatArgument::from(input.ConsumeFloatingPoint<double>());
    case 3:
        kept.texts.push_back(input.ConsumeRandomLengthString(64));
        return fnd::FormatArgument::from(kept.texts.back());
    case 4:
        return fnd::FormatArgument::from(nullptr);
    case 5:
        return fnd::FormatArgument::from(&kAddress);
    case 6:
        return fnd::FormatArgument::from(input.ConsumeBool());
    default:
        // A JSON value, as reports print replies.
        kept.values.push_back(fnd::parseJson(input.ConsumeRandomLengthString(64)).value_or(fnd::Value()));
        return fnd::FormatArgument::from(kept.values.back());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const std::string conversions = input.ConsumeRandomLengthString(256);
    constexpr int kMostArguments = 8;
    KeptArguments kept;
    kept.texts.reserve(kMostArguments);
    kept.values.reserve(kMostArguments);
    std::vector<fnd::FormatArgument> arguments;
    const int count = input.ConsumeIntegralInRange<int>(0, kMostArguments);
    for (int i = 0; i < count && input.remaining_bytes() > 0; ++i) {
        arguments.push_back(nextArgument(input, kept));
    }
    formatSink = fnd::formatArguments(conversions, arguments).size();
    velmora::fuzz::finishInput();
    return 0;
}
