#pragma once

#include <utility>

namespace fnd {

// Runs `undo` when the scope ends, however it ends (return or exception):
// for state set for the length of a call or a test, where the line after a
// `try` would miss the exceptions it does not catch.
//
//     const auto previous = Settings::current();
//     Settings::setCurrent(replacement);
//     fnd::ScopeGuard restore([&] { Settings::setCurrent(previous); });
//
// `undo` must not throw.
template <class F> class [[nodiscard]] ScopeGuard {
public:
    explicit ScopeGuard(F undo) : undo_(std::move(undo)) {}
    ~ScopeGuard() { undo_(); }
    ScopeGuard(const ScopeGuard&) = delete;
    ScopeGuard& operator=(const ScopeGuard&) = delete;

private:
    F undo_;
};

} // namespace fnd
