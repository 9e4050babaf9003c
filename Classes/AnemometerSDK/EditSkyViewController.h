#pragma once

#include <memory>
#include <string>

#include "platform/ui/ViewController.h"

// The onsite report's sky: an empty screen titled "Sky" that no screen
// opens yet.
class EditSkyViewController : public ui::ViewController {
public:
    explicit EditSkyViewController(fnd::Passkey);

    static std::shared_ptr<EditSkyViewController> initWithNibName(const std::string& nibName,
                                                                  const std::string& bundle);

    std::string className() const override;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
};
