#pragma once

#include <string>
#include <vector>

namespace norv {

// A script the shell injects into the application's page at document start.
struct PageScript {
    std::string name;
    std::string source;
};

// The scripts of the global interface, in file-name order: the core object first, then
// one script per component namespace.
const std::vector<PageScript>& page_scripts();

} // namespace norv
