#pragma once

#include <memory>
#include <string>

namespace ui {
class ViewController;
}

// Stands in for a screen whose part of the application has not registered
// its factory: a black page that shows the title it was opened for.
class PlaceholderScreen {
public:
    static std::shared_ptr<ui::ViewController> make(const std::string& title);
};
