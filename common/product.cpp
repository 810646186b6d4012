/*
 * Forms the saver's bare file name from the product name.
 */
#include "common/product.h"

#include <cstdio>

std::string saverFileName() {
    char name[300];
    std::snprintf(name, sizeof name, "%s.scr", kProductName);
    return name;
}
