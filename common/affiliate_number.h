// The affiliate number carried by an installer's file name.
#pragma once

// The decimal digits just before the last four characters (a dot and a three-letter extension)
// of `installerFilename`, read as a number: "setup_2471.exe" gives 2471. Gives `valueForNone`
// when there are no such digits, when the name has four characters or fewer, or when the digits
// make a number too large for an int.
int affiliateNumber(const char* installerFilename, int valueForNone);
