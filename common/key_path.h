// Where the saver's settings live: the sub-key of the current user's part of the store.
#pragma once

constexpr const char kKeyPath[] = "Software\\Tavrenith\\Kestrova";
