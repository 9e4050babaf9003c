#include "Classes/controls/UIView.h"

#include "platform/ui/Event.h"

// A shake means nothing to the application.
void UIView::motionEnded(ui::View&, ui::EventSubtype, const ui::Event&) {}
