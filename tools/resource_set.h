// Every picture the saver embeds, made from scratch: the file names under resources/ and the
// one call that writes them all.
#pragma once

#include <string>
#include <vector>

// Where Debian's xfonts-base installs the misc-fixed faces.
constexpr const char* kDefaultFontFolder = "/usr/share/fonts/X11/misc";

struct ResourceFile {
    const char* fileName; // under resources/
    const char* type;     // resource type name
    int id;
};

// font.jpg, preview.jpg, the five flare TGAs and the banner BMP, with their types and ids.
const std::vector<ResourceFile>& resourceFiles();

// Writes every file of resourceFiles() into `folder` (which must exist). False with a message in
// `error` when a face cannot be read or a file cannot be written.
bool generateResources(const std::string& folder, const std::string& fontFolder,
                       std::string& error);
