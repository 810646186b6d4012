// The product's fixed values, in one place.
#pragma once

#include <string>

constexpr const char kProductName[] = "Kestrova";
// The saver's program file, bare (no folder): "Kestrova.scr", what the shell's "config" verb is
// applied to.
std::string saverFileName();

// Home page, opened by weblaunch and the configuration sheet's web link (ends in a slash).
constexpr const char kHomePageAddress[] = "http://www.tavrenith.example/kestrova/";
// The same page for installs that came through an affiliate: one integer placeholder.
constexpr const char kAffiliateHomePageFormat[] = "http://www.tavrenith.example/kestrova/?aff=%d";

// Short enough for the sheet's 88-unit e-mail control in the Windows dialog font.
constexpr const char kContactEmailAddress[] = "kv@tavrenith.example";
constexpr const char kWebAddress[] = "www.tavrenith.example";
constexpr const char kOwnershipNotice[] = "Copyright (C) 2025 Tavrenith. All rights reserved.";

// The channel label of the feed overlay: the web host name in capitals.
constexpr const char kChannelLabelText[] = "WWW.TAVRENITH.EXAMPLE";
// The first line of the connection log.
constexpr const char kConnectionNoticeLine[] =
    "Kestrova deep space feed client, Copyright (C) 2025 Tavrenith";
