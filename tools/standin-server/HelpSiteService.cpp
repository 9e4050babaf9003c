#include "tools/standin-server/HelpSiteService.h"

#include "platform/foundation/HtmlEscape.h"
#include "tools/standin-server/Server.h"

namespace standin {

namespace {

// A help site sets its own colours: the application's web screens put a
// dark tiled background behind pages, which must not show through.
constexpr const char* kHelpSiteStyle =
    "<style>html{background:#ffffff;color:#222222;}"
    "body{margin:0;padding:12px 16px;font-family:sans-serif;font-size:16px;line-height:1.4;}"
    "h1{font-size:22px;color:#1a4f8b;margin:0 0 12px;}ul{padding-left:20px;}"
    "textarea,input{width:100%;box-sizing:border-box;margin:6px 0;}</style>";

// The application's titled page screen opens its sign-up form when a page
// leads to this address; the terms pages offer it to those who have no
// account yet.
constexpr const char* kFreeSignUpOffer =
    "<p id=\"free-sign-up\"><a href=\"velMora://freeSignUp\">Sign up for free</a> "
    "if you have no account yet.</p>";

} // namespace

Reply HelpSiteService::sitePage(const std::string& title, const std::string& body) {
    Reply reply;
    reply.contentType = "text/html; charset=utf-8";
    reply.body = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + title +
                 "</title><meta name=\"viewport\" content=\"width=device-width\">" + kHelpSiteStyle +
                 "</head><body><h1>" + title + "</h1>" + body + "</body></html>";
    return reply;
}

std::string HelpSiteService::helpPath(std::string_view relative) {
    return "/help/" + std::string(relative);
}

Reply HelpSiteService::supportForm(const Request& request) {
    std::string fields = "<ul id=\"fields\">";
    for (const auto& [name, value] : request.queryPairs) {
        fields += "<li><span class=\"name\">" + fnd::HtmlEscape::escape(name) +
                  "</span>: <span class=\"value\">" + fnd::HtmlEscape::escape(value) + "</span></li>";
    }
    fields += "</ul><form><textarea name=\"description\"></textarea><button>Submit</button></form>";
    return sitePage("Submit a request", fields);
}

void HelpSiteService::registerRoutes(Server& server) {
    server.setReply(helpPath("forums"),
                    sitePage("Help / FAQ", "<ul><li>How are the wind readings measured?</li>"
                                           "<li><a href=\"articles/alerts\">How do alerts work?</a></li>"
                                           "<li>Which units can I use?</li></ul>"));
    // A page one link away from the start page, so that a browser's reload
    // can be told from its start page.
    server.setReply(helpPath("articles/alerts"),
                    sitePage("How do alerts work?",
                             "<p>An alert tells you when a station's wind enters the range you set.</p>"));
    server.setRoute(helpPath("anonymous_requests/new"), &HelpSiteService::supportForm);
    server.setReply(helpPath("survey"),
                    sitePage("User Survey", "<p>Which sports do you do?</p><form><input name=\"sports\">"
                                            "<button>Send</button></form>"));
    server.setReply(helpPath("entries/22783962-Terms-Conditions"),
                    sitePage("Terms and Conditions",
                             std::string(kFreeSignUpOffer) + "<p>The readings are offered as they are.</p>"));
    // The help centre's article behind the lists' "Know a weather station we
    // should add?", on the web host.
    server.setReply("/hc/en-us/articles/207913328",
                    sitePage("Suggest a weather station",
                             "<p>Tell us where the station stands and who runs it, and we will look into "
                             "adding its readings.</p>"));
    server.setReply(helpPath("entries/22801323-Disclaimer"),
                    sitePage("Disclaimer", std::string(kFreeSignUpOffer) +
                                               "<p>Check the conditions on site before you go out.</p>"));
}

} // namespace standin
