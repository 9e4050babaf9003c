#pragma once

namespace ui {

// Names of the notifications the UI layer posts on fnd::NotificationCenter.

// The keyboard: user info "frameBegin" and "frameEnd" (dictionaries with
// "x", "y", "width" and "height" in screen points) and "animationDuration".
inline constexpr const char* kKeyboardWillShowNotification = "KeyboardWillShowNotification";
inline constexpr const char* kKeyboardDidShowNotification = "KeyboardDidShowNotification";
inline constexpr const char* kKeyboardWillHideNotification = "KeyboardWillHideNotification";
inline constexpr const char* kKeyboardDidHideNotification = "KeyboardDidHideNotification";
inline constexpr const char* kKeyboardFrameBeginUserInfoKey = "frameBegin";
inline constexpr const char* kKeyboardFrameEndUserInfoKey = "frameEnd";
inline constexpr const char* kKeyboardAnimationDurationUserInfoKey = "animationDuration";

// A text field's text changed by typing; the sender is the field.
inline constexpr const char* kTextFieldTextDidChangeNotification = "TextFieldTextDidChangeNotification";
// A text view's text changed by typing; the sender is the view.
inline constexpr const char* kTextViewTextDidChangeNotification = "TextViewTextDidChangeNotification";

// The application's lifecycle.
inline constexpr const char* kApplicationDidFinishLaunchingNotification =
    "ApplicationDidFinishLaunchingNotification";
inline constexpr const char* kApplicationDidBecomeActiveNotification =
    "ApplicationDidBecomeActiveNotification";
inline constexpr const char* kApplicationWillResignActiveNotification =
    "ApplicationWillResignActiveNotification";
inline constexpr const char* kApplicationDidEnterBackgroundNotification =
    "ApplicationDidEnterBackgroundNotification";
inline constexpr const char* kApplicationWillEnterForegroundNotification =
    "ApplicationWillEnterForegroundNotification";
inline constexpr const char* kApplicationWillTerminateNotification = "ApplicationWillTerminateNotification";
inline constexpr const char* kApplicationDidReceiveMemoryWarningNotification =
    "ApplicationDidReceiveMemoryWarningNotification";
// User info "orientation": the new orientation's number (fnd::InterfaceOrientation).
inline constexpr const char* kApplicationDidChangeStatusBarOrientationNotification =
    "ApplicationDidChangeStatusBarOrientationNotification";

} // namespace ui
