#pragma once
// The stand-in game program's call log ("standin_calls.log" next to it): its engine functions log a "fault: " line
// for each call the game would fault on. A run that logged one failed, whatever else it showed.

#include <filesystem>
#include <string>
#include <vector>

namespace qor::test {

// The fault lines of the call log in the game's folder; none without a log.
std::vector<std::string> StandinFaults(const std::filesystem::path& gameFolder);

// A test failure naming them, when there are any.
void ExpectNoStandinFaults(const std::filesystem::path& gameFolder);

}  // namespace qor::test
