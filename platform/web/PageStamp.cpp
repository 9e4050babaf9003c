/*
 * Makes and checks texts of the form "page-digest", where the digest is an HMAC-SHA-256 of the
 * page's decimal number. of() builds the text; pageOf() reads the number, builds the text again
 * with of() and compares the two. Maker and checker must therefore hold the same secret.
 */
#include "platform/web/PageStamp.h"

#include <glib.h>
#include <sys/random.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>

namespace web {

namespace {

constexpr std::size_t kSecretBytes = 32;
constexpr char kSeparator = '-';

std::string hex(const unsigned char* bytes, std::size_t count) {
    std::string text;
    text.reserve(2 * count);
    // Two digits and the closing null that snprintf writes.
    char pair[3];
    for (std::size_t index = 0; index < count; ++index) {
        std::snprintf(pair, sizeof pair, "%02x", bytes[index]);
        text += pair;
    }
    return text;
}

} // namespace

PageStamp PageStamp::withNewSecret() {
    std::array<unsigned char, kSecretBytes> bytes{};
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        // May give fewer bytes than asked, so the loop goes on from `filled`; an interrupted call
        // is tried again, and any other error leaves the rest to GLib.
        const ssize_t got = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (got > 0) {
            filled += static_cast<std::size_t>(got);
        } else if (errno != EINTR) {
            break;
        }
    }
    // A kernel without the call: GLib seeds its generator from the same
    // source when it can.
    for (; filled < bytes.size(); ++filled) {
        // The upper end is excluded, so this gives 0 to 255.
        bytes[filled] = static_cast<unsigned char>(g_random_int_range(0, 256));
    }
    // The key is the text of 64 hex digits, not the 32 raw bytes.
    return PageStamp(hex(bytes.data(), bytes.size()));
}

std::string PageStamp::of(std::uint64_t pageId) const {
    const std::string page = std::to_string(pageId);
    gchar* digest = g_compute_hmac_for_string(G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(secret_.data()),
                                              secret_.size(), page.c_str(), static_cast<gssize>(page.size()));
    std::string stamp = page + kSeparator + (digest ? digest : "");
    g_free(digest);
    return stamp;
}

std::optional<std::uint64_t> PageStamp::pageOf(std::string_view stamp) const {
    const auto separator = stamp.find(kSeparator);
    if (separator == std::string_view::npos) {
        return std::nullopt;
    }
    std::uint64_t page = 0;
    const auto [end, error] = std::from_chars(stamp.data(), stamp.data() + separator, page);
    // The digits must reach the separator: "12x-" stops at the x and is refused.
    if (error != std::errc() || end != stamp.data() + separator) {
        return std::nullopt;
    }
    // Every character compared, whatever the first difference: how long the
    // answer takes tells nothing of the right stamp.
    const std::string expected = of(page);
    // Differing lengths count as a difference from the start. This also refuses "007-" before page
    // 7's digest, since of() writes "7-".
    unsigned char difference = expected.size() == stamp.size() ? 0 : 1;
    for (std::size_t index = 0; index < std::min(expected.size(), stamp.size()); ++index) {
        difference |= static_cast<unsigned char>(expected[index] ^ stamp[index]);
    }
    return difference == 0 ? std::optional(page) : std::nullopt;
}

} // namespace web
