#include "platform/posix/settings_store_document.h"

#include <cstdio>
#include <strings.h>

namespace {

constexpr const char kHeader[] = "REGEDIT4";
constexpr const char kUnicodeHeader[] = "Windows Registry Editor Version 5.00";

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

// The line without leading blanks, trailing blanks and a carriage return.
std::string trimmed(const std::string& line) {
    size_t begin = 0;
    size_t end = line.size();
    while (begin < end && isBlank(line[begin])) {
        ++begin;
    }
    while (end > begin && isBlank(line[end - 1])) {
        --end;
    }
    return line.substr(begin, end - begin);
}

bool equalNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

bool isHeaderLine(std::string line) {
    if (line.rfind("\xEF\xBB\xBF", 0) == 0) {
        line.erase(0, 3); // a byte-order mark left by an editor
    }
    line = trimmed(line);
    return line == kHeader || line == kUnicodeHeader;
}

// "[name]" gives name; anything else is no section header.
bool sectionName(const std::string& line, std::string& name) {
    const std::string t = trimmed(line);
    if (t.size() < 2 || t.front() != '[' || t.back() != ']') {
        return false;
    }
    name = t.substr(1, t.size() - 2);
    return true;
}

// Reads a quoted text starting at `pos` (on the opening quote); \\ and \" are escapes, any other
// backslash stands for itself. Returns the position after the closing quote, or npos.
size_t parseQuoted(const std::string& s, size_t pos, std::string& out) {
    if (pos >= s.size() || s[pos] != '"') {
        return std::string::npos;
    }
    out.clear();
    for (size_t i = pos + 1; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '"') {
            return i + 1;
        }
        if (c == '\\' && i + 1 < s.size() && (s[i + 1] == '\\' || s[i + 1] == '"')) {
            out += s[++i];
        } else {
            out += c;
        }
    }
    return std::string::npos;
}

bool parseHexDword(const std::string& digits, uint32_t& value) {
    if (digits.empty() || digits.size() > 8) {
        return false;
    }
    value = 0;
    for (const char c : digits) {
        uint32_t nibble = 0;
        if (c >= '0' && c <= '9') {
            nibble = static_cast<uint32_t>(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            nibble = static_cast<uint32_t>(c - 'a' + 10);
        } else if (c >= 'A' && c <= 'F') {
            nibble = static_cast<uint32_t>(c - 'A' + 10);
        } else {
            return false;
        }
        value = value << 4 | nibble;
    }
    return true;
}

// A value line: "name"=data. False for anything else (including a line without a name).
bool splitValueLine(const std::string& line, std::string& name, std::string& data) {
    const std::string t = trimmed(line);
    size_t pos = parseQuoted(t, 0, name);
    if (pos == std::string::npos || name.empty()) {
        return false;
    }
    while (pos < t.size() && isBlank(t[pos])) {
        ++pos; // hand edits may put blanks around the equals sign
    }
    if (pos >= t.size() || t[pos] != '=') {
        return false;
    }
    ++pos;
    while (pos < t.size() && isBlank(t[pos])) {
        ++pos;
    }
    data = t.substr(pos);
    return true;
}

StoreValue parseData(const std::string& data) {
    StoreValue value;
    value.type = StoreType::Other;
    if (data.rfind("dword:", 0) == 0) {
        if (parseHexDword(data.substr(6), value.dword)) {
            value.type = StoreType::Dword;
        }
        return value;
    }
    std::string text;
    if (parseQuoted(data, 0, text) == data.size()) {
        value.type = StoreType::String;
        value.text = std::move(text);
    }
    return value;
}

// A hex value goes on over lines that end in a backslash.
bool continuesOnNextLine(const std::string& line) {
    const std::string t = trimmed(line);
    return !t.empty() && t.back() == '\\';
}

// Index one past the last line of the entry starting at `first`: a value may go on over lines.
size_t valueEnd(const std::vector<std::string>& lines, size_t first) {
    const std::string t = trimmed(lines[first]);
    if (t.empty() || (t[0] != '"' && t[0] != '@')) {
        return first + 1; // only values continue
    }
    size_t end = first + 1;
    while (end < lines.size() && continuesOnNextLine(lines[end - 1])) {
        ++end;
    }
    return end;
}

} // namespace

SettingsDocument SettingsDocument::parse(const std::string& text) {
    SettingsDocument document;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size(); // a last line without its line end (a truncated file)
        }
        document.lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return document;
}

std::string SettingsDocument::text() const {
    std::string out;
    for (const std::string& line : lines) {
        out += line;
        out += '\n';
    }
    return out;
}

StoreValue SettingsDocument::find(const std::string& section, const char* name) const {
    StoreValue found;
    bool inSection = false;
    std::string lineName;
    std::string data;
    for (size_t i = 0; i < lines.size(); i = valueEnd(lines, i)) {
        if (sectionName(lines[i], lineName)) {
            inSection = equalNoCase(lineName, section);
        } else if (inSection && splitValueLine(lines[i], lineName, data) &&
                   strcasecmp(lineName.c_str(), name) == 0) {
            found = parseData(data);
        }
    }
    return found;
}

void SettingsDocument::set(const std::string& section, const char* name, const std::string& data) {
    std::string quotedName;
    formatStringData(name, quotedName);
    const std::string value = quotedName + "=" + data;
    // A new line ends like the line it replaces or follows, so a file with Windows line ends
    // keeps them.
    auto lineLike = [&value](const std::string& neighbour) {
        return !neighbour.empty() && neighbour.back() == '\r' ? value + '\r' : value;
    };

    bool inSection = false;
    bool replaced = false;
    size_t insertAt = std::string::npos; // after the last non-blank line of our last section
    std::string lineName;
    std::string lineData;
    for (size_t i = 0; i < lines.size();) {
        size_t end = valueEnd(lines, i);
        if (sectionName(lines[i], lineName)) {
            inSection = equalNoCase(lineName, section);
            if (inSection) {
                insertAt = i + 1;
            }
        } else if (inSection && splitValueLine(lines[i], lineName, lineData) &&
                   strcasecmp(lineName.c_str(), name) == 0) {
            const std::string newLine = lineLike(lines[i]);
            lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i),
                        lines.begin() + static_cast<std::ptrdiff_t>(end));
            if (!replaced) {
                lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(i), newLine);
                replaced = true;
                end = i + 1;
            } else {
                continue; // a later duplicate: dropped
            }
        }
        if (inSection && !trimmed(lines[i]).empty()) {
            insertAt = end;
        }
        i = end;
    }
    if (replaced) {
        return;
    }
    if (insertAt != std::string::npos) {
        if (continuesOnNextLine(lines[insertAt - 1])) {
            // The file ends inside a value that goes on: an empty line ends it first.
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt++), "");
        }
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt),
                     lineLike(lines[insertAt - 1]));
        return;
    }
    if (lines.empty() || !isHeaderLine(lines.front())) {
        lines.insert(lines.begin(), {kHeader, ""});
    }
    if (!trimmed(lines.back()).empty()) {
        lines.emplace_back();
    }
    lines.push_back("[" + section + "]");
    lines.push_back(value);
}

std::string formatDwordData(uint32_t value) {
    char data[32];
    std::snprintf(data, sizeof data, "dword:%08x", value);
    return data;
}

bool formatStringData(const char* text, std::string& data) {
    data.assign(1, '"');
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c == '\n' || *c == '\r') {
            return false;
        }
        if (*c == '\\' || *c == '"') {
            data += '\\';
        }
        data += *c;
    }
    data += '"';
    return true;
}
