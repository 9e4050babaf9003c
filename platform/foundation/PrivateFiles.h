#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace fnd {

// Files and folders that only the user who runs the application may read:
// folders 0700, files 0600, whatever the process's umask. Everything the
// application keeps under its data home (settings with the session token,
// archives, caches, databases) is made through here.
class PrivateFiles {
public:
    // Creates `folder` and its missing parents, each one it creates 0700.
    // Folders that exist are left as they are. False (with a console line)
    // when the folder cannot be made.
    static bool createFolders(const std::filesystem::path& folder);

    // Creates `path`, which must not exist yet, as an empty 0600 file open
    // for writing (O_EXCL, close-on-exec). The descriptor, or -1 with errno
    // set (EEXIST when the file is there).
    static int createFile(const std::filesystem::path& path);

    // For a writer that opens the file itself (SQLite, which gives its
    // journal and WAL files the database file's rights): makes sure `path`
    // exists before it does. A new file is empty and 0600, in folders made by
    // createFolders(); an existing file keeps its contents and is narrowed.
    // False for anything but a plain file of the user's at `path` (a link is
    // not followed).
    static bool prepareFile(const std::filesystem::path& path);

    struct OpenedFile {
        // Open for reading, or -1.
        int descriptor = -1;
        // Why the file is not opened; none when it is simply not there.
        std::optional<std::string> problem;
    };
    // Opens `path` for reading when it is a plain file of this user's,
    // without following a link: the check every file that the data home
    // keeps gets before it is read, as its folders get theirs (see
    // AppDirectories), so that a link left in the home cannot feed the
    // application a file from elsewhere. The caller closes the descriptor.
    static OpenedFile openOwnFile(const std::filesystem::path& path);

    // Takes the group's and other users' rights away from an existing file
    // or folder; never adds any. True when it took something away. A link is
    // neither followed nor changed.
    static bool narrow(const std::filesystem::path& path);

    enum class Links { Follow, Refuse };

    struct FolderClaim {
        // Why the folder may not hold the user's private files; none when it may.
        std::optional<std::string> problem;
        // It was open to others for reading or entering, and is no longer.
        bool narrowed = false;
    };
    // Whether the existing `folder` can hold private files: a folder (with
    // Links::Refuse, not a link to one) that the user owns and that neither
    // the group nor other users may write in, since they could have left
    // files or links there. One that others may only read or enter is
    // narrowed, never widened.
    static FolderClaim claimFolder(const std::filesystem::path& folder, Links links);

    // Why a writer that keeps its files below the existing `folder` (a
    // library that makes its own files and folders there) could write
    // outside it or into another user's file: something below it is a link,
    // a plain file with another name (a hard link, perhaps outside the
    // folder), neither a folder nor a plain file, another user's, or a
    // folder that the group or other users may write in; or the tree cannot
    // be looked at. None when everything below is the user's own folders and
    // files. `folder` itself is not looked at (see claimFolder()).
    static std::optional<std::string> treeProblem(const std::filesystem::path& folder);

    // Why another user could swap `folder` for one of theirs between two
    // uses: a folder above it, up to the first one the user owns or a
    // sticky one of the superuser's (such as /tmp), that another user owns
    // or that the group or other users may write in without the sticky bit.
    // Both the folders above `folder` as named and, when it is a link, those
    // above where it leads are looked at; `folder` and the folders above it
    // need not exist yet (the walk starts at the nearest one that does).
    // None when there is no such folder.
    static std::optional<std::string> ancestorProblem(const std::filesystem::path& folder);
};

} // namespace fnd
