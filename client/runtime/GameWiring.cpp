#include "client/runtime/GameWiring.h"

#include "client/runtime/DirectInputHooks.h"
#include "client/runtime/DxgiHooks.h"
#include "client/runtime/PageLayerInstall.h"

namespace qor::client {

HookInstallers RuntimeHooks() { return {HookDirectInput, InstallPageLayer, InstallDxgiHooks}; }

}  // namespace qor::client
