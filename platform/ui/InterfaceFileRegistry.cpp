/*
 * Maps interface file names to factories, with separate tables for controllers and views, so one
 * name may stand in both. Registering fills the shared tables, and each make call looks up the
 * name and runs its factory. There is no locking, so callers must not use it from several threads
 * at once.
 */
#include "platform/ui/InterfaceFileRegistry.h"

#include <map>

#include "platform/foundation/Log.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace ui {

namespace {

// The transparent std::less<> lets find and contains take a string_view without building a string.
struct Registry {
    std::map<std::string, InterfaceFileRegistry::ControllerFactory, std::less<>> controllers;
    std::map<std::string, InterfaceFileRegistry::ViewFactory, std::less<>> views;
};

Registry& registry() {
    // Built on first use, so registration works even from another file's static initializer.
    static Registry instance;
    return instance;
}

} // namespace

void InterfaceFileRegistry::registerController(std::string name, ControllerFactory factory) {
    // A second registration under the same name replaces the first.
    registry().controllers[std::move(name)] = std::move(factory);
}

void InterfaceFileRegistry::registerView(std::string name, ViewFactory factory) {
    registry().views[std::move(name)] = std::move(factory);
}

bool InterfaceFileRegistry::hasController(std::string_view name) {
    return registry().controllers.contains(name);
}

bool InterfaceFileRegistry::hasView(std::string_view name) {
    return registry().views.contains(name);
}

std::shared_ptr<ViewController> InterfaceFileRegistry::makeController(std::string_view name) {
    auto found = registry().controllers.find(name);
    // An empty factory counts as missing here, though hasController still reports its name.
    if (found == registry().controllers.end() || !found->second) {
        fnd::Log::warning("no interface file named \"" + std::string(name) + "\"");
        return nullptr;
    }
    auto controller = found->second();
    // A name the factory has set itself is kept.
    if (controller && controller->interfaceFileName().empty()) {
        controller->setInterfaceFileName(std::string(name));
    }
    return controller;
}

std::shared_ptr<View> InterfaceFileRegistry::makeView(std::string_view name) {
    auto found = registry().views.find(name);
    if (found == registry().views.end() || !found->second) {
        return nullptr;
    }
    return found->second();
}

void InterfaceFileRegistry::clear() {
    registry().controllers.clear();
    registry().views.clear();
}

} // namespace ui
