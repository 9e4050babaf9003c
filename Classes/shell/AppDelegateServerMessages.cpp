// Messages the server attaches to a session result, shown as an alert whose
// buttons are the message's actions.
#include <nlohmann/json.hpp>

#include "Classes/shell/AppDelegate.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/WebAddress.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"

namespace {

// The action that opens its address outside the application.
constexpr std::int64_t kOpenAddressActionType = 0;

bool isHexDigitForMessageAddress(char letter) {
    return (letter >= '0' && letter <= '9') || (letter >= 'a' && letter <= 'f') ||
           (letter >= 'A' && letter <= 'F');
}

// Escapes what an address may not hold as it is (blanks, quotes, non-ASCII
// bytes, a "%" that starts no escape) and leaves everything else, so an
// address the server already escaped stays the same.
std::string escapedMessageAddress(const std::string& address) {
    static constexpr std::string_view kAllowedInAddress = "-._~:/?#[]@!$&'()*+,;=";
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string escaped;
    escaped.reserve(address.size());
    for (std::size_t index = 0; index < address.size(); ++index) {
        const char letter = address[index];
        const auto byte = static_cast<unsigned char>(letter);
        const bool plain = (letter >= 'a' && letter <= 'z') || (letter >= 'A' && letter <= 'Z') ||
                           (letter >= '0' && letter <= '9') ||
                           kAllowedInAddress.find(letter) != std::string_view::npos;
        const bool startsEscape = letter == '%' && index + 2 < address.size() &&
                                  isHexDigitForMessageAddress(address[index + 1]) &&
                                  isHexDigitForMessageAddress(address[index + 2]);
        if (plain || startsEscape) {
            escaped.push_back(letter);
        } else {
            escaped.push_back('%');
            escaped.push_back(kDigits[byte >> 4]);
            escaped.push_back(kDigits[byte & 0x0f]);
        }
    }
    return escaped;
}

} // namespace

void AppDelegate::dispatchAlertMessage(const std::string& title, const std::string& message,
                                       const std::vector<MessageAction>& actions) {
    fnd::Log::info("dispatchAlertMessage");
    messageButtonArray_ = actions;
    std::vector<std::string> labels;
    labels.reserve(actions.size());
    for (const MessageAction& action : actions) {
        labels.push_back(action.label);
    }
    // A message without actions still needs a way to close it.
    const std::string closeTitle =
        labels.empty() ? fnd::LocalizedStrings::localizedString("OK") : std::string();
    const auto alert =
        fnd::make<ui::AlertView>(title, message,
                                 std::weak_ptr<ui::AlertViewDelegate>(
                                     std::static_pointer_cast<ui::AlertViewDelegate>(shared_from_this())),
                                 closeTitle, std::move(labels));
    alert->setTag(kServerMessageAlertTag);
    alert->show();
}

void AppDelegate::messageAlertClickedButtonAtIndex(long buttonIndex) {
    fnd::Log::info("message alert dialog hit!");
    if (buttonIndex < 0 || static_cast<std::size_t>(buttonIndex) >= messageButtonArray_.size()) {
        return;
    }
    const MessageAction& action = messageButtonArray_[static_cast<std::size_t>(buttonIndex)];
    if (fnd::integerValue(fnd::Value(action.type)) != kOpenAddressActionType) {
        return;
    }
    const std::string address = escapedMessageAddress(action.url);
    // Only web pages: the server's text must not make the application open
    // another application's scheme or a local file.
    if (!fnd::isWebAddress(address)) {
        if (!action.url.empty()) {
            fnd::Log::warning("server message action not opened: only web addresses are: " + address);
        }
        return;
    }
    ui::Application::shared().openURL(address);
}
