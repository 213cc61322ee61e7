#pragma once
// Where the build puts the launcher, seen from a test program in tests/program.

#include <string>

#include "shared/ModuleDirectory.h"

namespace qor::test {

inline std::wstring BuiltLauncherPath() {
  return GetModuleDirectory(nullptr) + L"\\..\\..\\launcher\\qor_launcher.exe";
}

inline std::wstring BuiltClientPath() { return GetModuleDirectory(nullptr) + L"\\..\\..\\client\\qor_client_de.dll"; }

inline std::wstring BuiltStandinGamePath() {
  return GetModuleDirectory(nullptr) + L"\\..\\..\\standin\\pc\\Mafia II Definitive Edition.exe";
}

}  // namespace qor::test
