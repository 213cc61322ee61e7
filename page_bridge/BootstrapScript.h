#pragma once

#include <string_view>

// The script that defines `window.qor` in a page's main frame (bootstrap.js, embedded at build time).
std::string_view BootstrapScript();
