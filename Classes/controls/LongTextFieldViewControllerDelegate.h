#pragma once

#include <string>

// Receives the text a LongTextFieldViewController saves.
class LongTextFieldViewControllerDelegate {
public:
    virtual ~LongTextFieldViewControllerDelegate() = default;

    virtual void takeNewString([[maybe_unused]] const std::string& string) {}
};
