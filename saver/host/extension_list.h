// Driver extension lists: names separated by blanks.
#pragma once

// True when `name` stands in `extensions` as a whole word.
bool listsExtension(const char* extensions, const char* name);
