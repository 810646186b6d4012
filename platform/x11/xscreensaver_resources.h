// XScreenSaver's settings files read the way its daemon reads them: "key: value" lines, a
// backslash at the end of a line joins the next line to it, "\n" in a value is a line break (it
// separates the hacks of the `programs` list), and lines starting with '#', '!' or ';' are
// comments. Every decoded character remembers the bytes it came from, so that an edit can touch
// exactly the bytes it means to and keep all others.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

struct ResourceLine {
    size_t begin = 0;     // first byte of its first physical line
    size_t end = 0;       // after the line end of its last physical line, or the end of the file
    int number = 0;       // of its first physical line, from 1
    bool comment = false; // a comment or a blank line
    bool hasColon = false;
    std::string key; // the text before the first colon, leading spaces skipped
    // The decoded value (after the colon, with its spaces), and for each of its characters the
    // bytes [rawBegin, rawEnd) of the file it came from. The last physical line's own line end
    // is part of it, as a '\n' whose bytes are that line end.
    std::string value;
    std::vector<size_t> rawBegin;
    std::vector<size_t> rawEnd;

    // A '\n' of the value written as the two characters \n (not a physical line end).
    bool isEscapedBreak(size_t i) const { return value[i] == '\n' && rawEnd[i] - rawBegin[i] == 2; }
};

std::vector<ResourceLine> readResourceLines(const std::string& text);

// The last line that sets `key` (compared without regard to case, as the daemon does); the last
// one counts when there are several.
std::optional<ResourceLine> findResource(const std::vector<ResourceLine>& lines,
                                         const std::string& key);

// The first line that is neither a comment nor a "key: value" line: the daemon skips it with a
// complaint, and an editor cannot tell what it was meant to be.
const ResourceLine* firstUnparsableLine(const std::vector<ResourceLine>& lines);

// Where the physical line holding byte `at` begins, and where it ends (after its line end).
size_t physicalLineBegin(const std::string& text, size_t at);
size_t physicalLineEnd(const std::string& text, size_t at);
