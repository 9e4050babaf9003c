/*
 * Shows a titled screen with a tiled background and reports a screen view whenever it appears.
 * Setup happens once the view has loaded; the report is sent from viewDidAppear, so coming back to
 * the screen counts again.
 */
#include "Classes/AnemometerSDK/EditSkyViewController.h"

#include "Classes/controls/KRRowStyle.h"
#include "platform/foundation/AppConfig.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/kit/Analytics.h"
#include "platform/kit/AnalyticsTracker.h"
#include "platform/ui/View.h"

EditSkyViewController::EditSkyViewController(fnd::Passkey key) : ui::ViewController(key) {}

// The second argument, the bundle, is accepted but ignored; only the interface file name is kept.
std::shared_ptr<EditSkyViewController> EditSkyViewController::initWithNibName(const std::string& nibName,
                                                                              const std::string&) {
    auto editor = fnd::make<EditSkyViewController>();
    editor->setInterfaceFileName(nibName);
    return editor;
}

std::string EditSkyViewController::className() const {
    return "EditSkyViewController";
}

void EditSkyViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setTitle(fnd::LocalizedStrings::localizedString("Sky"));
    view()->setBackgroundColor(KRRowStyle::backgroundTile());
}

void EditSkyViewController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    // The product word fills the %@, giving "/velmora/onsite_reports/edit_sky". The hit goes
    // straight to the kit tracker, not through AnemometerAnalytics.
    kit::Analytics::shared()
        .trackerWithTrackingId(fnd::AppConfig::analyticsId())
        ->sendView(fnd::format("/%@/onsite_reports/edit_sky", std::string("velmora")));
}
