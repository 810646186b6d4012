/*
 * Splits a resource file's text into logical lines and decodes each into a key and a value,
 * keeping for every value character the file bytes it came from. readResourceLines walks the text
 * from front to back, each line starting where the one before it ended, so together they cover
 * every byte. The two lookups then work on that list and not on the text.
 */
#include "platform/x11/xscreensaver_resources.h"

#include <cctype>
#include <strings.h>

namespace {

bool isSpace(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// A character with no special meaning stands for itself, so two backslashes give one.
char escaped(char c) {
    switch (c) {
    case 'n':
        return '\n';
    case 'r':
        return '\r';
    case 't':
        return '\t';
    default:
        return c;
    }
}

// One logical line from `begin`: its physical lines joined, each backslash + line end taken out
// (but not on a first line that is nothing else, which the daemon keeps as it is); then the
// escapes.
ResourceLine readLogicalLine(const std::string& text, size_t begin, int& number) {
    ResourceLine line;
    line.begin = begin;
    line.number = number;
    std::vector<size_t> joined; // the file offset of each joined character
    size_t at = begin;
    for (;;) {
        const size_t end = physicalLineEnd(text, at);
        ++number;
        const bool continues = end - at >= 2 && text[end - 1] == '\n' && text[end - 2] == '\\' &&
                               joined.size() + (end - at) > 2;
        for (size_t i = at; i < (continues ? end - 2 : end); ++i) {
            joined.push_back(i);
        }
        at = end;
        if (!continues || at >= text.size()) {
            break;
        }
    }
    line.end = at;

    std::string decoded;
    std::vector<size_t> rawBegin;
    std::vector<size_t> rawEnd;
    for (size_t i = 0; i < joined.size(); ++i) {
        const char c = text[joined[i]];
        if (c != '\\') {
            decoded += c;
            rawBegin.push_back(joined[i]);
            rawEnd.push_back(joined[i] + 1);
        } else if (i + 1 < joined.size()) {
            // Two characters become one, whose byte range runs from the backslash to just past the
            // escaped character. When a line join falls between them, the range spans it too.
            decoded += escaped(text[joined[i + 1]]);
            rawBegin.push_back(joined[i]);
            rawEnd.push_back(joined[i + 1] + 1);
            ++i;
        } // a backslash at the very end ends the line
    }

    size_t start = 0;
    while (start < decoded.size() && isSpace(decoded[start])) {
        ++start;
    }
    // Tested before the colon is looked for, so "# a: b" is a comment and not a setting.
    if (start == decoded.size() || decoded[start] == '#' || decoded[start] == '!' ||
        decoded[start] == ';') {
        line.comment = true;
        return line;
    }
    const size_t colon = decoded.find(':', start);
    if (colon == std::string::npos) {
        return line;
    }
    line.hasColon = true;
    line.key = decoded.substr(start, colon - start);
    line.value = decoded.substr(colon + 1);
    // `colon` indexes the decoded text, which runs in step with both offset lists; cutting all
    // three at the same place keeps rawBegin[i] and rawEnd[i] on value[i].
    line.rawBegin.assign(rawBegin.begin() + static_cast<long>(colon) + 1, rawBegin.end());
    line.rawEnd.assign(rawEnd.begin() + static_cast<long>(colon) + 1, rawEnd.end());
    return line;
}

} // namespace

size_t physicalLineBegin(const std::string& text, size_t at) {
    // The search starts one byte before `at`, so a line end belongs to the line it closes: in
    // "ab\ncd", 2 gives 0 and 4 gives 3. At 0, `at - 1` would wrap round and search the whole
    // text.
    const size_t newline = at == 0 ? std::string::npos : text.rfind('\n', at - 1);
    return newline == std::string::npos ? 0 : newline + 1;
}

size_t physicalLineEnd(const std::string& text, size_t at) {
    const size_t newline = text.find('\n', at);
    return newline == std::string::npos ? text.size() : newline + 1;
}

std::vector<ResourceLine> readResourceLines(const std::string& text) {
    std::vector<ResourceLine> lines;
    int number = 1;
    for (size_t at = 0; at < text.size();) {
        lines.push_back(readLogicalLine(text, at, number));
        at = lines.back().end;
    }
    return lines;
}

std::optional<ResourceLine> findResource(const std::vector<ResourceLine>& lines,
                                         const std::string& key) {
    std::optional<ResourceLine> found;
    for (const ResourceLine& line : lines) {
        if (line.hasColon && strcasecmp(line.key.c_str(), key.c_str()) == 0) {
            found = line;
        }
    }
    return found;
}

const ResourceLine* firstUnparsableLine(const std::vector<ResourceLine>& lines) {
    for (const ResourceLine& line : lines) {
        if (!line.comment && !line.hasColon) {
            // Points into `lines`, so it holds only while that vector lives unchanged.
            return &line;
        }
    }
    return nullptr;
}
