// The product's fixed values, in one place.
#pragma once

constexpr const char kProductName[] = "Kestrova";
