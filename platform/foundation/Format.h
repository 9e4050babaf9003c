#pragma once

#include <array>
#include <concepts>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "platform/foundation/Value.h"

namespace fnd {

// One argument of format(), reduced to the few kinds the formatter knows.
// Texts are held by view: an argument lives until the end of the full
// expression that calls format(), which outlives the formatting.
class FormatArgument {
public:
    struct Null {};
    struct Pointer {
        const void* address;
    };
    using Payload = std::variant<Null, std::int64_t, std::uint64_t, double, std::string_view, std::string,
                                 const Value*, Pointer>;

    FormatArgument() = default;
    template <typename T> static FormatArgument from(const T& argument);

    const Payload& payload() const { return payload_; }

private:
    // Built in place: moving a whole variant that can hold a std::string trips
    // GCC 12's -Wmaybe-uninitialized under the sanitizers.
    template <typename Alternative>
    FormatArgument(std::in_place_t, Alternative&& alternative)
        : payload_(std::forward<Alternative>(alternative)) {}
    Payload payload_{Null{}};
};

template <typename T>
concept Describable = requires(const T& object) {
    { object.description() } -> std::convertible_to<std::string>;
};

// printf conventions, locale independent (the decimal point is always "."):
//  %d %i %u %x %X %o %c     32-bit unless given "l", "ll", "q", "z", "j" or "t"
//  %ld %lu %lld %llu ...    64-bit
//  %f %e %g %a (and upper)  doubles; flags, width and precision as printf
//  %s                       a C string or a text
//  %@                       the text form of any argument: a Value, a text,
//                           a number, an object with description() (also
//                           through a pointer); a null pointer, an empty
//                           optional, a missing argument or a JSON null
//                           print "(null)"; other pointers print an address
//  %p %%                    as printf
// Arguments of another kind than the conversion wants are converted the way
// Value's lenient reads do; a missing argument reads as 0, "(null)" or "".
// Unknown conversions are copied to the output as they are.
std::string formatArguments(std::string_view format, std::span<const FormatArgument> arguments);

template <typename... Arguments> std::string format(std::string_view format, const Arguments&... arguments) {
    const std::array<FormatArgument, sizeof...(Arguments)> list{FormatArgument::from(arguments)...};
    return formatArguments(format, list);
}

namespace detail {
template <typename T> struct IsSharedPointer : std::false_type {};
template <typename T> struct IsSharedPointer<std::shared_ptr<T>> : std::true_type {};
template <typename T> struct IsOptional : std::false_type {};
template <typename T> struct IsOptional<std::optional<T>> : std::true_type {};
} // namespace detail

template <typename T> FormatArgument FormatArgument::from(const T& argument) {
    using Plain = std::remove_cv_t<T>;
    if constexpr (std::is_same_v<Plain, FormatArgument>) {
        return argument;
    } else if constexpr (std::is_same_v<Plain, Value>) {
        return FormatArgument(std::in_place, &argument);
    } else if constexpr (std::is_same_v<Plain, std::nullptr_t>) {
        return FormatArgument();
    } else if constexpr (std::is_same_v<Plain, bool>) {
        return FormatArgument(std::in_place, std::int64_t{argument ? 1 : 0});
    } else if constexpr (std::is_enum_v<Plain>) {
        return from(static_cast<std::underlying_type_t<Plain>>(argument));
    } else if constexpr (std::is_integral_v<Plain> && std::is_signed_v<Plain>) {
        return FormatArgument(std::in_place, static_cast<std::int64_t>(argument));
    } else if constexpr (std::is_integral_v<Plain>) {
        return FormatArgument(std::in_place, static_cast<std::uint64_t>(argument));
    } else if constexpr (std::is_floating_point_v<Plain>) {
        return FormatArgument(std::in_place, static_cast<double>(argument));
    } else if constexpr (std::is_convertible_v<const Plain&, std::string_view>) {
        // C strings included: a null char pointer would not survive the conversion.
        if constexpr (std::is_pointer_v<Plain>) {
            if (argument == nullptr) {
                return FormatArgument();
            }
        }
        return FormatArgument(std::in_place, std::string_view(argument));
    } else if constexpr (detail::IsSharedPointer<Plain>::value || std::is_pointer_v<Plain>) {
        const auto* raw = [&] {
            if constexpr (std::is_pointer_v<Plain>) {
                return argument;
            } else {
                return argument.get();
            }
        }();
        if (raw == nullptr) {
            return FormatArgument();
        }
        using Pointee = std::remove_cv_t<std::remove_pointer_t<decltype(raw)>>;
        // A shared text or number prints its content; a raw pointer to one
        // stays an address, as "%p" expects.
        constexpr bool sharedContent =
            detail::IsSharedPointer<Plain>::value &&
            (std::is_arithmetic_v<Pointee> || std::is_same_v<Pointee, std::string>);
        if constexpr (std::is_same_v<Pointee, Value> || Describable<Pointee> || sharedContent) {
            return from(*raw);
        } else {
            return FormatArgument(std::in_place, Pointer{static_cast<const void*>(raw)});
        }
    } else if constexpr (detail::IsOptional<Plain>::value) {
        return argument.has_value() ? from(*argument) : FormatArgument();
    } else if constexpr (Describable<Plain>) {
        return FormatArgument(std::in_place, std::string(argument.description()));
    } else {
        static_assert(Describable<Plain>, "format(): give the argument a description() member");
    }
}

} // namespace fnd
