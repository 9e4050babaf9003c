/*
 * Turns a folder of files into fixed routes. The constructor walks the folder once and fills two
 * lists that match index by index: the files found and their route paths. registerRoutes pairs
 * them up and gives each file a handler that reads it at request time. A page added while the
 * server runs therefore needs a new PagesService before it has a route.
 */
#include "tools/standin-server/PagesService.h"

#include <algorithm>
#include <cctype>
#include <system_error>

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Log.h"
#include "tools/standin-server/DataSet.h"
#include "tools/standin-server/Reply.h"
#include "tools/standin-server/Server.h"

namespace standin {

namespace {

constexpr const char* kPagesFolderName = "pages";

struct PageContentType {
    const char* extension;
    const char* type;
};

constexpr PageContentType kPageContentTypes[] = {
    {".html", "text/html; charset=utf-8"},
    {".htm", "text/html; charset=utf-8"},
    {".css", "text/css; charset=utf-8"},
    {".js", "application/javascript; charset=utf-8"},
    {".json", "application/json"},
    {".txt", "text/plain; charset=utf-8"},
    {".png", "image/png"},
    {".jpg", "image/jpeg"},
    {".jpeg", "image/jpeg"},
    {".gif", "image/gif"},
    {".svg", "image/svg+xml"},
};

std::string lowerCaseExtension(const std::filesystem::path& file) {
    // Lower case makes ".HTML" match ".html" in the table. The lambda takes an unsigned char
    // because std::tolower is undefined for negative values.
    std::string extension = file.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

} // namespace

PagesService::PagesService(const DataSet& data) : PagesService(data.directory() / kPagesFolderName) {}

PagesService::PagesService(std::filesystem::path folder) : folder_(std::move(folder)) {
    std::error_code error;
    if (!std::filesystem::is_directory(folder_, error)) {
        fnd::Log::error("standin: no pages folder at " + folder_.string() + "; no pages are served");
        return;
    }
    // The error_code overloads report failures without throwing; an error while stepping ends the
    // walk and keeps the files found so far.
    for (auto it = std::filesystem::recursive_directory_iterator(folder_, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (!it->is_regular_file(error)) {
            continue;
        }
        files_.push_back(it->path());
    }
    // Directory order is unspecified, so sorting makes it repeatable. It must come before paths_
    // is filled, or the indices of the two lists would no longer match.
    std::sort(files_.begin(), files_.end());
    for (const auto& file : files_) {
        // generic_string writes forward slashes on every platform, as a route needs: "help/a.html"
        // becomes "pages/help/a.html".
        paths_.push_back(pagePath(file.lexically_relative(folder_).generic_string()));
    }
}

void PagesService::registerRoutes(Server& server) {
    for (size_t i = 0; i < files_.size(); ++i) {
        server.setRoute(paths_[i], [file = files_[i]](const Request&) {
            Reply reply;
            // A file removed after startup still has its route, so a failed read is answered here
            // with 404.
            auto bytes = fnd::AtomicFile::read(file);
            if (!bytes) {
                reply.status = 404;
                reply.body = "Not found";
                reply.contentType = "text/plain; charset=utf-8";
                return reply;
            }
            reply.body = std::move(*bytes);
            reply.contentType = contentTypeFor(file);
            return reply;
        });
    }
}

std::string PagesService::pagePath(std::string_view relative) {
    return std::string(kPagesFolderName) + "/" + std::string(relative);
}

std::string PagesService::contentTypeFor(const std::filesystem::path& file) {
    const std::string extension = lowerCaseExtension(file);
    for (const auto& entry : kPageContentTypes) {
        if (extension == entry.extension) {
            return entry.type;
        }
    }
    return "application/octet-stream";
}

} // namespace standin
