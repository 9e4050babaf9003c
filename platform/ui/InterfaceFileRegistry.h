#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace ui {

class View;
class ViewController;

// Screens and views "made from an interface file": there are no such files
// here, so each name is bound to a factory that builds in code what the file
// would hold. Unknown names give null, with a console report.
class InterfaceFileRegistry {
public:
    using ControllerFactory = std::function<std::shared_ptr<ViewController>()>;
    using ViewFactory = std::function<std::shared_ptr<View>()>;

    static void registerController(std::string name, ControllerFactory factory);
    static void registerView(std::string name, ViewFactory factory);
    static bool hasController(std::string_view name);
    static bool hasView(std::string_view name);

    // The controller remembers the name as its interface file.
    static std::shared_ptr<ViewController> makeController(std::string_view name);
    static std::shared_ptr<View> makeView(std::string_view name);

    // Tests.
    static void clear();
};

} // namespace ui
