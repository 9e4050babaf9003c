/*
 * Gives each navigation type a fixed text, which the caller must not free.
 */
#include "platform/web/NavigationType.h"

namespace web {

const char* navigationTypeName(NavigationType type) {
    switch (type) {
    case NavigationType::LinkClicked:
        return "link clicked";
    case NavigationType::FormSubmitted:
        return "form submitted";
    case NavigationType::BackForward:
        return "back/forward";
    case NavigationType::Reload:
        return "reload";
    case NavigationType::FormResubmitted:
        return "form resubmitted";
    case NavigationType::Other:
        return "other";
    }
    // Reached only by a value outside the enumerators, such as one cast from a number.
    return "other";
}

} // namespace web
