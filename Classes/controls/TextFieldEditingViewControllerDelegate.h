#pragma once

#include <map>
#include <string>

// Receives the texts a TextFieldEditingViewController saves, by field key.
class TextFieldEditingViewControllerDelegate {
public:
    virtual ~TextFieldEditingViewControllerDelegate() = default;

    virtual void valuesDidChange([[maybe_unused]] const std::map<std::string, std::string>& values) {}
};
