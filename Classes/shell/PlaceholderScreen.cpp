/*
 * Builds a plain black page that shows its title in white, both as the screen's title and in a
 * label.
 */
#include "Classes/shell/PlaceholderScreen.h"

#include "platform/foundation/Passkey.h"
#include "platform/graphics/Color.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"

std::shared_ptr<ui::ViewController> PlaceholderScreen::make(const std::string& title) {
    auto page = fnd::make<ui::ViewController>();
    page->setTitle(title);
    const auto view = page->view();
    view->setBackgroundColor(gfx::Color::blackColor());
    // A view 320 wide gives a label 300 wide; the flexible width keeps both 10-point margins on
    // resizing.
    auto label = fnd::make<ui::Label>(gfx::Rect{10, 10, view->bounds().width() - 20, 40});
    label->setText(title);
    label->setTextColor(gfx::Color::whiteColor());
    label->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth);
    view->addSubview(label);
    return page;
}
