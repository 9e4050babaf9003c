/*
 * Checks how a POSIX locale name becomes a canonical identifier with a language and a country, and
 * which setting Locale::current() obeys. ScopedEnvironment overrides process-wide environment
 * variables for a scope, so the precedence checks start from known values and nested overrides
 * unwind in reverse order. A locale pinned through setCurrentForTests outranks the environment
 * until the pin is cleared with an empty name.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/foundation/Locale.h"
#include "platform/foundation/ScopeGuard.h"

namespace {

using fnd::Locale;

TEST(LocaleTest, ReadsPosixLocaleNames) {
    struct Case {
        const char* posixName;
        const char* identifier;
        const char* language;
        const char* country;
    };
    // Encoding and modifier suffixes are dropped, so sr_RS.UTF-8@latin gives sr_RS. C, POSIX, the
    // empty name and unreadable text fall back to en_US, while a bare language such as fr keeps an
    // empty country.
    const Case cases[] = {
        {"de_CH.UTF-8", "de_CH", "de", "CH"},
        {"en_US@euro", "en_US", "en", "US"},
        {"sr_RS.UTF-8@latin", "sr_RS", "sr", "RS"},
        {"fr", "fr", "fr", ""},
        {"C", "en_US", "en", "US"},
        {"C.UTF-8", "en_US", "en", "US"},
        {"POSIX", "en_US", "en", "US"},
        {"", "en_US", "en", "US"},
        {"!!!", "en_US", "en", "US"},
    };
    for (const auto& c : cases) {
        const Locale locale = Locale::fromPosixName(c.posixName);
        EXPECT_EQ(locale.identifier(), c.identifier) << c.posixName;
        EXPECT_EQ(locale.languageCode(), c.language) << c.posixName;
        EXPECT_EQ(locale.countryCode(), c.country) << c.posixName;
    }
}

// Sets an environment variable for one test and puts the old value back.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            // The text is copied because the setenv that follows may invalidate the pointer from
            // getenv.
            old_ = old;
        }
        set(value);
    }
    // A variable that was unset before is removed again rather than left behind as an empty
    // string.
    ~ScopedEnvironment() { set(old_ ? old_->c_str() : nullptr); }

private:
    void set(const char* value) {
        if (value != nullptr) {
            setenv(name_, value, 1);
        } else {
            unsetenv(name_);
        }
    }
    // Only the pointer is kept, so the name must outlive this object; the string literals used
    // below do.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(LocaleTest, CurrentTakesLcAllThenLcMessagesThenLang) {
    ScopedEnvironment lang("LANG", "de_CH.UTF-8");
    // An empty LC_MESSAGES counts as not set, so LANG still decides.
    ScopedEnvironment messages("LC_MESSAGES", "");
    ScopedEnvironment all("LC_ALL", nullptr);
    EXPECT_EQ(Locale::current().identifier(), "de_CH");
    {
        ScopedEnvironment messagesSet("LC_MESSAGES", "fr_FR.UTF-8");
        EXPECT_EQ(Locale::current().identifier(), "fr_FR");
        ScopedEnvironment allSet("LC_ALL", "it_IT");
        EXPECT_EQ(Locale::current().identifier(), "it_IT");
    }
    {
        Locale::setCurrentForTests("en_GB");
        // The guard clears the pin even if the block is left early; the last check then sees LANG
        // again.
        fnd::ScopeGuard unpin([] { Locale::setCurrentForTests(""); });
        EXPECT_EQ(Locale::current().identifier(), "en_GB");
    }
    EXPECT_EQ(Locale::current().identifier(), "de_CH");
}

TEST(LocaleTest, IdentifiersAreCanonical) {
    EXPECT_EQ(Locale("de-ch").identifier(), "de_CH");
    EXPECT_EQ(Locale("en_US_POSIX").countryCode(), "US");
    EXPECT_EQ(Locale("de_CH"), Locale::fromPosixName("de_CH.UTF-8"));
}

} // namespace
