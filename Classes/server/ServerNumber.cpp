/*
 * Hands a reply's number on with its fraction, or none when truncation fails.
 */
#include "Classes/server/ServerNumber.h"

#include "platform/foundation/WholeNumber.h"

std::optional<double> ServerNumber::reading(double number) {
    if (!fnd::WholeNumber::towardZero(number)) {
        return std::nullopt;
    }
    return number;
}
