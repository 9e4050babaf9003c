/*
 * Makes the application's delegate and installs it before the caller gets it.
 */
#include "app/ApplicationEntry.h"

#include "Classes/shell/AppDelegate.h"

std::shared_ptr<ui::ApplicationDelegate> makeApplicationDelegate() {
    auto delegate = AppDelegate::make();
    delegate->install();
    return delegate;
}
