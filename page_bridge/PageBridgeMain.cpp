#include "page_bridge/PageBridgeApp.h"

#ifdef _WIN32
int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) { return qor::RunPageBridge(CefMainArgs(instance)); }
#else
int main(int argc, char** argv) { return qor::RunPageBridge(CefMainArgs(argc, argv)); }
#endif
