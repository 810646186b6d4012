// Files and folders of other accounts: a program run by one account (root, say, with another
// user's HOME kept through `sudo -E`) must not put files of its own into another account's home,
// nor replace that account's files with its own; they would no longer belong to their user.
#pragma once

#include <string>

// Whether this process (its effective user) may make or replace `path` (links already followed)
// without taking anything from another account: the file, when it exists, is this account's, and
// so is the folder it lies in, or the nearest folder above that exists; a shared folder with the
// sticky bit (such as /tmp) counts as this account's.
bool isOwnPlace(const std::string& path);

// The account that isOwnPlace found in the way: the file's owner when it is another's, else the
// owner of the folder it would be made in (a number when the account has no name).
std::string placeOwnerName(const std::string& path);

// The name of the account running this process (its effective user).
std::string runningAccountName();

// When this process runs as root on behalf of another user (sudo, doas): that user's name;
// else empty.
std::string invokingUserName();
