#pragma once

#include <memory>

namespace ui {
class ApplicationDelegate;
}

// The application's delegate, which main() hands to the host: the one place
// that names the application's own classes.
std::shared_ptr<ui::ApplicationDelegate> makeApplicationDelegate();
