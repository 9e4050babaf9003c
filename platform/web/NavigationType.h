#pragma once

namespace web {

// What made the web view start a navigation.
enum class NavigationType {
    LinkClicked,
    FormSubmitted,
    BackForward,
    Reload,
    FormResubmitted,
    // Code (loadRequest), a page's own script or redirect, a frame's load.
    Other,
};

const char* navigationTypeName(NavigationType type);

} // namespace web
