#include "platform/x11/xscreensaver_programs.h"

#include <algorithm>
#include <cctype>

namespace {

// Laid out in the columns of XScreenSaver's own list.
constexpr char kKestrovaLine[] = "  GL: \t\t\t\tkestrova --root";
constexpr char kKestrovaLinePadding[] = "\t\t\t\t    ";

bool isSpace(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

ProgramEntry parseEntry(const std::string& value, size_t begin, size_t end) {
    ProgramEntry entry;
    entry.contentBegin = begin;
    entry.contentEnd = end;
    size_t at = begin;
    auto skipSpaces = [&] {
        while (at < end && isSpace(value[at])) {
            ++at;
        }
    };
    if (value[at] == '-') {
        entry.enabled = false;
        ++at;
        skipSpaces();
    }
    size_t word = at;
    while (word < end && value[word] != ':' && value[word] != '"' && !isSpace(value[word])) {
        ++word;
    }
    if (word < end && value[word] == ':') {
        entry.visual = value.substr(at, word - at);
        at = word + 1;
        skipSpaces();
    }
    if (at < end && value[at] == '"') {
        const size_t close = value.find('"', at + 1);
        at = close == std::string::npos || close >= end ? end : close + 1;
        skipSpaces();
    }
    entry.command = value.substr(at, end - at);
    return entry;
}

// The list's lines as the daemon takes them: the last `programs` line; a file with a line that is
// no resource at all is not edited.
struct ProgramsList {
    std::optional<ResourceLine> line;
    std::string problem;
};

ProgramsList findProgramsList(const std::string& text) {
    const std::vector<ResourceLine> lines = readResourceLines(text);
    if (const ResourceLine* bad = firstUnparsableLine(lines)) {
        return {std::nullopt, "line " + std::to_string(bad->number) +
                                  " is neither a comment nor a \"name: value\" line"};
    }
    return {findResource(lines, "programs"), {}};
}

// The system's list as a user's `programs` line: "programs:" and the bytes of its value.
std::optional<std::string> systemProgramsBlock(const std::optional<std::string>& systemFile) {
    if (!systemFile) {
        return std::nullopt;
    }
    const std::optional<ResourceLine> list =
        findResource(readResourceLines(*systemFile), "*programs");
    if (!list || programEntries(*list).empty()) {
        return std::nullopt;
    }
    const size_t valueBegin = list->rawBegin.empty() ? list->end : list->rawBegin.front();
    std::string block = "programs:" + systemFile->substr(valueBegin, list->end - valueBegin);
    if (block.back() != '\n') {
        block += '\n';
    }
    return block;
}

// Past the spaces and tabs from `at`, written as they are or as the escapes "\t", "\r", "\ ".
size_t skipBlanks(const std::string& text, size_t at, size_t end) {
    while (at < end) {
        if (text[at] == ' ' || text[at] == '\t' || text[at] == '\r') {
            ++at;
        } else if (text[at] == '\\' && at + 1 < end &&
                   (text[at + 1] == 't' || text[at + 1] == 'r' || text[at + 1] == ' ')) {
            at += 2;
        } else {
            break;
        }
    }
    return at;
}

// Kestrova's line after the list's last entry. A list whose last entry ends in "\n" gets a line
// ending the same way; otherwise the last entry gets the "\n" and Kestrova's line none. The new
// bytes go in at one place, after the last entry's trailing spaces and before its continuation
// backslash or line end, so that a remove can take exactly them out again.
std::string withKestrovaAppended(const std::string& text, const ResourceLine& list) {
    const std::string& value = list.value;
    std::optional<size_t> last;
    for (size_t i = 0; i < value.size(); ++i) {
        const bool physicalLineEnd = value[i] == '\n' && !list.isEscapedBreak(i);
        if (!isBlank(value[i]) && !physicalLineEnd) {
            last = i;
        }
    }
    size_t at = 0;
    bool endsWithBreak = true; // an empty list: Kestrova's line is its first
    if (last) {
        at = list.rawEnd[*last];
        endsWithBreak = list.isEscapedBreak(*last);
    } else {
        at = value.empty() ? list.end : list.rawBegin.front();
    }
    at = skipBlanks(text, at, text.size());
    const std::string inserted =
        endsWithBreak ? std::string("\\\n") + kKestrovaLine + kKestrovaLinePadding + "\\n"
                      : std::string("\\n\\\n") + kKestrovaLine;
    std::string result = text;
    result.insert(at, inserted);
    return result;
}

struct Removal {
    size_t begin = 0;
    size_t end = 0;
    std::string problem;
};

bool onlyBlanks(const std::string& text, size_t begin, size_t end) {
    return skipBlanks(text, begin, end) == end;
}

// The bytes that take `entries[index]` out: its whole physical line when other entries follow;
// for the last entry, also the continuation (or the "\n") that joined it to the one before, so
// that the entry before ends the list the way it did.
Removal removalOf(const std::string& text, const ResourceLine& list,
                  const std::vector<ProgramEntry>& entries, size_t index) {
    const ProgramEntry& entry = entries[index];
    const size_t contentBegin = list.rawBegin[entry.contentBegin];
    const size_t contentEnd = list.rawEnd[entry.contentEnd - 1];
    const size_t tail = entry.lineBreak ? list.rawEnd[*entry.lineBreak] : contentEnd;
    const size_t lineBegin = physicalLineBegin(text, contentBegin);
    const size_t lineEnd = physicalLineEnd(text, contentBegin);
    size_t lineContentEnd = lineEnd;
    if (lineContentEnd > lineBegin && text[lineContentEnd - 1] == '\n') {
        --lineContentEnd;
    }
    const bool continues = lineContentEnd > tail && text[lineContentEnd - 1] == '\\';
    const bool alone = lineBegin != list.begin && tail <= lineContentEnd &&
                       onlyBlanks(text, lineBegin, contentBegin) &&
                       onlyBlanks(text, tail, continues ? lineContentEnd - 1 : lineContentEnd);
    if (!alone) {
        const long line =
            std::count(text.begin(), text.begin() + static_cast<long>(contentBegin), '\n');
        return {0, 0,
                "Kestrova's entry on line " + std::to_string(line + 1) +
                    " shares its line with other text"};
    }
    if (index + 1 < entries.size()) {
        return {lineBegin, lineEnd, {}};
    }
    const size_t joinToPrevious = lineBegin - 2; // the backslash + line end before its line
    if (entry.lineBreak || index == 0) {
        return {joinToPrevious, tail, {}};
    }
    size_t previousBreak = entry.contentBegin;
    while (previousBreak > 0 && !list.isEscapedBreak(previousBreak - 1)) {
        --previousBreak;
    }
    return {previousBreak > 0 ? list.rawBegin[previousBreak - 1] : joinToPrevious, tail, {}};
}

// The hacks the daemon would read from the file, each as "[-]visual: command" (Kestrova's too, or
// not); none when the file has no list or a line it cannot read.
std::optional<std::vector<std::string>> listedHacks(const std::string& text,
                                                    bool withKestrova = true) {
    const ProgramsList list = findProgramsList(text);
    if (!list.problem.empty() || !list.line) {
        return std::nullopt;
    }
    std::vector<std::string> hacks;
    for (const ProgramEntry& entry : programEntries(*list.line)) {
        if (withKestrova || !isKestrova(entry)) {
            hacks.push_back((entry.enabled ? "" : "-") + entry.visual + ": " + entry.command);
        }
    }
    return hacks;
}

constexpr char kTooUnusual[] = "its list is laid out in a way this command cannot change safely; "
                               "add or remove the line \"GL: kestrova --root\" by hand";

} // namespace

std::vector<ProgramEntry> programEntries(const ResourceLine& programs) {
    std::vector<ProgramEntry> entries;
    const std::string& value = programs.value;
    size_t begin = 0;
    while (begin < value.size()) {
        size_t end = begin;
        while (end < value.size() && value[end] != '\n') {
            ++end;
        }
        size_t first = begin;
        size_t last = end;
        while (first < last && isSpace(value[first])) {
            ++first;
        }
        while (last > first && isSpace(value[last - 1])) {
            --last;
        }
        if (first < last) {
            ProgramEntry entry = parseEntry(value, first, last);
            if (end < value.size() && programs.isEscapedBreak(end)) {
                entry.lineBreak = end;
            }
            entries.push_back(entry);
        }
        begin = end + 1;
    }
    return entries;
}

bool isKestrova(const ProgramEntry& entry) {
    size_t end = 0;
    while (end < entry.command.size() && !isSpace(entry.command[end])) {
        ++end;
    }
    const std::string program = entry.command.substr(0, end);
    const size_t slash = program.rfind('/');
    return program.substr(slash == std::string::npos ? 0 : slash + 1) == "kestrova";
}

ProgramsEdit addKestrova(const std::optional<std::string>& userFile,
                         const std::optional<std::string>& systemFile) {
    using Result = ProgramsEdit::Result;
    const std::string text = userFile.value_or("");
    const ProgramsList list = findProgramsList(text);
    if (!list.problem.empty()) {
        return {Result::Refused, std::nullopt, list.problem};
    }
    std::string result;
    std::optional<std::vector<std::string>> expected;
    if (list.line) {
        for (const ProgramEntry& entry : programEntries(*list.line)) {
            if (isKestrova(entry)) {
                return {Result::Unchanged, std::nullopt,
                        entry.enabled ? ""
                                      : "it is switched off there; switch it on in "
                                        "XScreenSaver's settings"};
            }
        }
        result = withKestrovaAppended(text, *list.line);
        expected = listedHacks(text);
    } else {
        // No list of the user's own yet: the daemon shows the system's; start from that one, so
        // that no hack goes missing.
        const std::optional<std::string> block = systemProgramsBlock(systemFile);
        if (!block) {
            return {Result::Refused, std::nullopt,
                    "XScreenSaver's own list of hacks cannot be read (is XScreenSaver "
                    "installed?)"};
        }
        const std::optional<ResourceLine> blockList =
            findResource(readResourceLines(*block), "programs");
        result = text + (text.empty() ? "" : "\n") + withKestrovaAppended(*block, *blockList);
        expected = listedHacks(*block);
    }
    // Read back as the daemon will: the same hacks, and Kestrova after them.
    expected->push_back("GL: kestrova --root");
    if (listedHacks(result) != expected) {
        return {Result::Refused, std::nullopt, kTooUnusual};
    }
    // And a remove must give back the bytes the file had.
    const ProgramsEdit back = removeKestrova(result, systemFile);
    if (back.result != Result::Changed || back.file.value_or("") != text) {
        return {Result::Refused, std::nullopt, kTooUnusual};
    }
    return {Result::Changed, result, {}};
}

ProgramsEdit removeKestrova(const std::string& userFile,
                            const std::optional<std::string>& systemFile) {
    using Result = ProgramsEdit::Result;
    std::string text = userFile;
    bool removed = false;
    for (;;) {
        const ProgramsList list = findProgramsList(text);
        if (!list.problem.empty()) {
            return {Result::Refused, std::nullopt, list.problem};
        }
        if (!list.line) {
            break;
        }
        const std::vector<ProgramEntry> entries = programEntries(*list.line);
        size_t index = entries.size();
        while (index > 0 && !isKestrova(entries[index - 1])) {
            --index;
        }
        if (index == 0) {
            break;
        }
        const Removal removal = removalOf(text, *list.line, entries, index - 1);
        if (!removal.problem.empty()) {
            return {Result::Refused, std::nullopt, removal.problem};
        }
        text.erase(removal.begin, removal.end - removal.begin);
        removed = true;
    }
    if (!removed) {
        return {Result::Unchanged, std::nullopt, {}};
    }
    if (listedHacks(text) != listedHacks(userFile, false)) {
        return {Result::Refused, std::nullopt, kTooUnusual};
    }
    // What is left of a list that an add started from the system's is the list the daemon shows
    // without it: no longer needed.
    const std::optional<std::string> block = systemProgramsBlock(systemFile);
    if (block && text == *block) {
        return {Result::Changed, std::nullopt, {}};
    }
    const std::string appended = block ? "\n" + *block : "";
    if (block && text.size() > appended.size() &&
        text.compare(text.size() - appended.size(), appended.size(), appended) == 0) {
        const std::string before = text.substr(0, text.size() - appended.size());
        if (!findProgramsList(before).line) {
            text = before;
        }
    }
    return {Result::Changed, text, {}};
}
