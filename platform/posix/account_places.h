// Files and folders of other accounts: a program run by one account (root, say, with another
// user's HOME kept through `sudo -E`) must not put files of its own into another account's home,
// nor replace that account's files with its own; they would no longer belong to their user. Nor
// does it follow a symbolic link that another account made: such a link may point anywhere, into
// folders that only the running account may enter.
#pragma once

#include <string>
#include <sys/types.h>

// What keeps a path from being this process's own place, if anything.
enum class PlaceObstacle {
    None,          // the place is this account's own
    ForeignLink,   // a link on the way belongs to another account: it is not followed
    ForeignFile,   // the file, or its folder (see PlaceCheck), belongs to another account
    ForeignFolder, // the file is this account's or missing, its folder another account's
    Unresolvable,  // the way cannot be followed (a loop of links, a link that cannot be read)
};

struct PlaceCheck {
    PlaceObstacle obstacle = PlaceObstacle::Unresolvable;
    // The path with every link on it followed (the links of this account and root's), where a
    // read or write goes; empty when a link is in the way.
    std::string resolved;
    std::string link;          // ForeignLink: the link that was not followed
    uid_t linkOwner = 0;       // ForeignLink: its owner
    bool fileExists = false;   // the rest: the resolved file, its owner,
    uid_t fileOwner = 0;       //
    std::string folder;        // the folder it lies in or would be made in (the nearest folder
    uid_t folderOwner = 0;     // above it that exists), that folder's owner,
    bool folderShared = false; // and whether it is shared with the sticky bit (such as /tmp)

    bool own() const { return obstacle == PlaceObstacle::None; }
};

// Whether this process (its effective user) may read, make or replace `path` without taking
// anything from another account. Links on the way are followed only when they belong to this
// account or to root (the system's own, such as /home pointing elsewhere, which every account
// follows). The file, when it exists, must be this account's, and so must the folder it lies in,
// or the nearest folder above that exists; a shared folder with the sticky bit counts as this
// account's.
PlaceCheck checkOwnPlace(const std::string& path);

// Why a place that checkOwnPlace refused is not this account's, for a command's message: the
// owners of the file and of its folder named apart, or the link in the way, and which account
// may run the command instead (never root: it would take the place from its user).
std::string whyNotOwnPlace(const PlaceCheck& place);

// The name of an account (its number when it has no name).
std::string accountName(uid_t uid);

// The name of the account running this process (its effective user).
std::string runningAccountName();

// When this process runs as root on behalf of another user (sudo, doas): that user's name;
// else empty.
std::string invokingUserName();
