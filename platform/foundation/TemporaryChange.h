#pragma once

#include <utility>

namespace fnd {

// Sets a variable for the length of a scope and puts the old value back when
// the scope ends, also when an exception leaves it.
//
//     fnd::TemporaryChange synchronous(synchronous_, true);
template <class T> class [[nodiscard]] TemporaryChange {
public:
    TemporaryChange(T& variable, T value) : variable_(variable), previous_(std::move(variable)) {
        variable_ = std::move(value);
    }
    ~TemporaryChange() { variable_ = std::move(previous_); }
    TemporaryChange(const TemporaryChange&) = delete;
    TemporaryChange& operator=(const TemporaryChange&) = delete;

private:
    T& variable_;
    T previous_;
};

} // namespace fnd
