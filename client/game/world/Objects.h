#pragma once
// Server objects: props made by cloning the model of a prop that already stands in the loaded world.

#include <cstdint>

#include "client/game/GameTypes.h"

namespace qor::client {

// A new active prop "qor_prop_{n}" wearing a clone of the template's model, at the place; null when any step
// failed (a prop that was already made is destroyed again). Every call uses up one n. Logic thread.
void* CreateProp(void* templ, const Vec3& position, const Quat& rotation);
// Deactivates and destroys a prop.
void RemoveProp(void* prop);

}  // namespace qor::client
