#pragma once

#include <memory>
#include <string>

#include "platform/kit/FormStyleProvider.h"
#include "platform/kit/FormViewController.h"

namespace net {
class HttpClient;
}

// The feedback form's screen: checks that the three fields are filled when
// the user taps Submit. It sends nothing; the form stays open.
class SupportViewController : public kit::FormViewController, public kit::FormStyleProvider {
public:
    explicit SupportViewController(fnd::Passkey key, std::shared_ptr<kit::FormRoot> root = nullptr);
    ~SupportViewController() override;

    std::string className() const override;

    void submitAction(kit::FormElement& sender);
    // "Dismiss".
    void dismissAction();

    bool performControllerAction(const std::string& action, kit::FormElement& element) override;

    void viewDidLoad() override;
    ui::InterfaceOrientationMask supportedInterfaceOrientations() const override;

    void cellWillAppearForElement(kit::FormCell& cell, kit::FormElement& element,
                                  const ui::IndexPath& indexPath) override;

private:
    // Kept for where a submitted form would go; nothing uses them yet.
    std::shared_ptr<net::HttpClient> theConnection_;
    std::string tags_;
    std::string baseURL_;
    std::string receivedData_;
};
