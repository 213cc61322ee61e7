#pragma once
// Wire forms of the sync records and the string cuts of outgoing messages.

#include <string_view>

#include "client/game/GameTypes.h"
#include "shared/ByteReader.h"
#include "shared/ByteWriter.h"

namespace qor::client {

Vec3 ReadVec3(ByteReader& reader);
Quat ReadQuat(ByteReader& reader);  // identity when it does not read
void WriteVec3(ByteWriter& writer, const Vec3& value);
void WriteQuat(ByteWriter& writer, const Quat& value);

// Server to client: 10 to 18 bytes, positions in decimetres.
PlayerStateData ReadQuantisedPlayerState(ByteReader& reader);
// Client to server: 26 bytes, 38 while aiming.
void WriteFullPlayerState(ByteWriter& writer, const PlayerStateData& state);

// 57 bytes, both directions.
VehicleStateData ReadVehicleState(ByteReader& reader);
void WriteVehicleState(ByteWriter& writer, const VehicleStateData& state);

// The longest prefix of at most maxBytes that ends on a UTF-8 character boundary.
std::string_view CutUtf8(std::string_view text, size_t maxBytes);

// A string field cut to maxBytes at a character boundary.
void WriteCutString(ByteWriter& writer, std::string_view text, size_t maxBytes);

// A string field written whole; false, with nothing written, when its length does not fit the u16.
bool WriteWholeString(ByteWriter& writer, std::string_view text);

}  // namespace qor::client
