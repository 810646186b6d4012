#include "common/affiliate_number.h"

#include <climits>
#include <cstring>

int affiliateNumber(const char* installerFilename, int valueForNone) {
    if (installerFilename == nullptr) {
        return valueForNone;
    }
    const size_t length = std::strlen(installerFilename);
    if (length <= 4) {
        return valueForNone;
    }
    // The last four characters are the extension; the digits end just before them.
    const size_t end = length - 4;
    size_t start = end;
    while (start > 0 && installerFilename[start - 1] >= '0' &&
           installerFilename[start - 1] <= '9') {
        --start;
    }
    if (start == end) {
        return valueForNone;
    }
    long long number = 0;
    for (size_t i = start; i < end; ++i) {
        number = number * 10 + (installerFilename[i] - '0');
        if (number > INT_MAX) {
            return valueForNone; // a run of digits this long is no affiliate number
        }
    }
    return static_cast<int>(number);
}
