#include "client/runtime/GameWiring.h"

#include "client/runtime/PageLayerInstall.h"
#include "client/runtime/frame/DxgiHooks.h"
#include "client/runtime/input/DirectInputHooks.h"

namespace qor::client {

HookInstallers RuntimeHooks() { return {HookDirectInput, InstallPageLayer, InstallDxgiHooks}; }

}  // namespace qor::client
