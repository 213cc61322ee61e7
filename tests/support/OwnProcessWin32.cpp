#include "tests/support/OwnProcess.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace qor::test {
namespace {

constexpr const wchar_t* kCaseVariable = L"QOR_TEST_OWN_PROCESS_CASE";

std::wstring CurrentCase() {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string name = std::string(test->test_suite_name()) + "." + test->name();
  return std::wstring(name.begin(), name.end());
}

}  // namespace

bool InOwnProcessOfThisCase() {
  wchar_t name[512];
  const DWORD n = GetEnvironmentVariableW(kCaseVariable, name, 512);
  return n > 0 && n < 512 && std::wstring(name) == CurrentCase();
}

void RunThisCaseInOwnProcess() {
  const std::wstring current = CurrentCase();
  wchar_t self[MAX_PATH];
  ASSERT_GT(GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
  std::wstring command = L"\"" + std::wstring(self) + L"\" --gtest_filter=" + current;
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE read = nullptr, write = nullptr;
  ASSERT_TRUE(CreatePipe(&read, &write, &inherit, 0));
  SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = write;
  startup.hStdError = write;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  PROCESS_INFORMATION child{};
  SetEnvironmentVariableW(kCaseVariable, current.c_str());
  const BOOL started =
      CreateProcessW(self, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &child);
  SetEnvironmentVariableW(kCaseVariable, nullptr);
  CloseHandle(write);
  if (!started) CloseHandle(read);
  ASSERT_TRUE(started);
  std::string output;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(read, buffer, sizeof buffer, &got, nullptr) && got > 0) output.append(buffer, got);
  CloseHandle(read);
  WaitForSingleObject(child.hProcess, INFINITE);
  DWORD code = 1;
  GetExitCodeProcess(child.hProcess, &code);
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);
  EXPECT_EQ(code, 0u) << output;
  // A filter that matched nothing would pass as well.
  EXPECT_NE(output.find("[  PASSED  ] 1 test."), std::string::npos) << output;
}

}  // namespace qor::test
