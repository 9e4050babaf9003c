/*
 * Serves static files from up to three folders and one image drawn in code. The constructor walks
 * the folders once and records a route path for each file; registerRoutes() then turns that list
 * into handlers, so a file added later has no route. The contents are read anew on each request.
 * The sample image takes a path of its own: drawn on a Canvas, flattened to RGB bytes and
 * compressed by encodeJpeg().
 */
#include "tools/standin-server/WebHostService.h"

// jpeglib.h needs FILE and size_t declared first.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <system_error>

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Log.h"
#include "tools/standin-server/Canvas.h"
#include "tools/standin-server/DataSet.h"
#include "tools/standin-server/PagesService.h"
#include "tools/standin-server/Reply.h"
#include "tools/standin-server/Server.h"

namespace standin {

namespace {

constexpr const char* kWebHostFolderName = "web";
constexpr const char* kJQueryMobileFolderPath = "javascript/jquery-mobile/";

// jQuery Mobile 1.4.5 predates jQuery 3, which is the jQuery Debian ships:
// it reads jQuery.event.props and binds the window's load event with
// .load(handler), both gone since jQuery 3.0, and stops at the first.
// Its scripts are served with these two given back, as jQuery Migrate does.
constexpr const char* kJQueryMobileCompatibility =
    "(function ($) { if (!$) { return; } if (!$.event.props) { $.event.props = []; }"
    " var ajaxLoad = $.fn.load; $.fn.load = function (url) {"
    " if (typeof url === \"function\") { return this.on(\"load\", url); }"
    " return ajaxLoad.apply(this, arguments); }; }(window.jQuery));\n";

bool webHostIsJQueryMobileScript(const std::string& path) {
    // rfind with position 0 looks only at the start, which makes it a prefix test. The size check
    // keeps the subtraction below from wrapping on short paths.
    return path.rfind(kJQueryMobileFolderPath, 0) == 0 && path.size() > 3 &&
           path.compare(path.size() - 3, 3, ".js") == 0;
}

Reply webHostNotFound() {
    Reply reply;
    reply.status = 404;
    reply.body = "Not found";
    reply.contentType = "text/plain; charset=utf-8";
    return reply;
}

} // namespace

WebHostService::WebHostService(const DataSet& data, std::filesystem::path javascriptRoot) {
    // The empty prefix puts this folder's files at the root, while the libraries keep their
    // "javascript/" paths wherever they are installed.
    mountFolder(data.directory() / kWebHostFolderName, "");
    mountFolder(javascriptRoot / "jquery", "javascript/jquery/");
    mountFolder(javascriptRoot / "jquery-mobile", "javascript/jquery-mobile/");
}

// A missing folder is logged and left out, so the others are still served.
void WebHostService::mountFolder(const std::filesystem::path& folder, std::string_view prefix) {
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) {
        fnd::Log::error("standin: no web host folder at " + folder.string() + "; its files are not served");
        return;
    }
    std::vector<Mount> found;
    // The overloads with an error code do not throw on file system errors: a folder that cannot be
    // read ends the walk, and the files found until then are kept.
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (it->is_regular_file(error)) {
            // The route is the prefix plus the path below the folder, with forward slashes:
            // "ui/a.js" under the jQuery folder becomes "javascript/jquery/ui/a.js".
            found.push_back(
                {it->path(), std::string(prefix) + it->path().lexically_relative(folder).generic_string()});
        }
    }
    // Directory iteration has no fixed order, so sorting makes the list repeatable. It sorts
    // within one folder; the folders follow each other in the order they were mounted.
    std::sort(found.begin(), found.end(), [](const Mount& a, const Mount& b) { return a.path < b.path; });
    mounts_.insert(mounts_.end(), found.begin(), found.end());
}

std::vector<std::string> WebHostService::paths() const {
    std::vector<std::string> paths;
    for (const auto& mount : mounts_) {
        paths.push_back(mount.path);
    }
    // The drawn image has no file behind it and so is missing from the mounts.
    paths.push_back(kSampleForecastImagePath);
    std::sort(paths.begin(), paths.end());
    return paths;
}

void WebHostService::registerRoutes(Server& server) {
    for (const auto& mount : mounts_) {
        const bool compatible = webHostIsJQueryMobileScript(mount.path);
        // The handler holds its own copies of the path and the flag, so it does not depend on
        // `mounts_` later. A file deleted after the start gives a 404 and not an empty page.
        server.setRoute(mount.path, [file = mount.file, compatible](const Request&) {
            auto bytes = fnd::AtomicFile::read(file);
            if (!bytes) {
                return webHostNotFound();
            }
            Reply reply;
            // The addition goes in front because it must have run before the library's own code
            // does.
            reply.body = compatible ? kJQueryMobileCompatibility + *bytes : std::move(*bytes);
            reply.contentType = PagesService::contentTypeFor(file);
            return reply;
        });
    }
    server.setRoute(kSampleForecastImagePath, [](const Request&) {
        Reply reply;
        reply.body = sampleForecastJpeg();
        // encodeJpeg() reports failure by an empty string, which must not go out as an image.
        if (reply.body.empty()) {
            reply.status = 500;
            reply.contentType = "text/plain; charset=utf-8";
            reply.body = "The sample could not be drawn";
            return reply;
        }
        reply.contentType = "image/jpeg";
        return reply;
    });
}

std::string WebHostService::sampleForecastJpeg() {
    Canvas canvas(kSampleForecastWidth, kSampleForecastHeight, 1.0);
    canvas.fill(Rgba::fromBytes(246, 248, 250));
    canvas.fillRect(0, 0, kSampleForecastWidth, 64, Rgba::fromBytes(24, 92, 148));
    canvas.drawText("Daily Briefing", {24, 32}, 26, Rgba::fromBytes(255, 255, 255), TextAlign::left, true);
    canvas.drawText("Sample", {kSampleForecastWidth - 24.0, 32}, 18, Rgba::fromBytes(210, 228, 245),
                    TextAlign::right);
    const char* const lines[] = {"Today: W 12-18 mph in the morning,", "WSW 16-22 mph in the afternoon.",
                                 "Tonight: light and variable.", "Tomorrow: NW 10-15 mph."};
    // The four lines land at 110, 150, 190 and 230, clear of the rule at 300.
    double y = 110;
    for (const char* line : lines) {
        canvas.drawText(line, {24, y}, 20, Rgba::fromBytes(40, 40, 40));
        y += 40;
    }
    canvas.fillRect(24, 300, kSampleForecastWidth - 48, 2, Rgba::fromBytes(24, 92, 148));
    canvas.drawText("Extended Outlook", {24, 336}, 20, Rgba::fromBytes(24, 92, 148), TextAlign::left, true);

    // Three bytes a pixel, row after row from the top and without padding, which is the exact size
    // encodeJpeg() insists on.
    std::vector<unsigned char> rgb(static_cast<std::size_t>(kSampleForecastWidth) * kSampleForecastHeight *
                                   3);
    std::size_t at = 0;
    for (int row = 0; row < kSampleForecastHeight; ++row) {
        for (int column = 0; column < kSampleForecastWidth; ++column) {
            const Rgba colour = canvas.pixel(column, row);
            // Scales a component from 0 to 1 up to a byte, rounding to the nearest: 0.5 gives
            // 127.5 and so 128.
            rgb[at++] = static_cast<unsigned char>(std::lround(colour.red * 255));
            rgb[at++] = static_cast<unsigned char>(std::lround(colour.green * 255));
            rgb[at++] = static_cast<unsigned char>(std::lround(colour.blue * 255));
        }
    }
    return encodeJpeg(kSampleForecastWidth, kSampleForecastHeight, rgb);
}

std::string WebHostService::encodeJpeg(int width, int height, const std::vector<unsigned char>& rgb,
                                       int quality) {
    // The row pointers below are computed from width and height alone, so a buffer of another size
    // would be read past its end. Widening before the multiplication keeps large dimensions from
    // overflowing int.
    if (width <= 0 || height <= 0 ||
        rgb.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3) {
        return {};
    }
    jpeg_compress_struct compressor{};
    jpeg_error_mgr errors{};
    // The error handler has to be in place before the compressor is created, as creating it can
    // already report an error.
    compressor.err = jpeg_std_error(&errors);
    jpeg_create_compress(&compressor);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Starting from a null buffer and size 0 makes libjpeg allocate the memory and grow it as
    // needed. The buffer then belongs to the caller.
    jpeg_mem_dest(&compressor, &buffer, &size);
    compressor.image_width = static_cast<JDIMENSION>(width);
    compressor.image_height = static_cast<JDIMENSION>(height);
    compressor.input_components = 3;
    compressor.in_color_space = JCS_RGB;
    // The defaults depend on the colour space set above and include a quality, so this call stands
    // between the two.
    jpeg_set_defaults(&compressor);
    // TRUE limits the quantization tables to baseline JPEG values, which every decoder can read.
    jpeg_set_quality(&compressor, std::clamp(quality, 1, 100), TRUE);
    jpeg_start_compress(&compressor, TRUE);
    const std::size_t stride = static_cast<std::size_t>(width) * 3;
    // jpeg_write_scanlines advances next_scanline itself, which is what ends the loop.
    while (compressor.next_scanline < compressor.image_height) {
        // libjpeg takes non-const rows but only reads them.
        JSAMPROW row = const_cast<unsigned char*>(rgb.data() + compressor.next_scanline * stride);
        jpeg_write_scanlines(&compressor, &row, 1);
    }
    // Writes out what is still pending and sets the final buffer and size, so both may be read
    // only after this.
    jpeg_finish_compress(&compressor);
    std::string bytes(reinterpret_cast<const char*>(buffer), size);
    jpeg_destroy_compress(&compressor);
    // Destroying the compressor does not release the output buffer. It came from malloc, hence
    // free, and only after the bytes are copied.
    std::free(buffer);
    return bytes;
}

} // namespace standin
