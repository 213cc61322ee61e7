#pragma once
// Wire form of script values inside game-server messages.

#include "client/game/ScriptValue.h"
#include "shared/ByteReader.h"
#include "shared/ByteWriter.h"

namespace qor {

// Strings past 16384 bytes are cut and tables past 4096 pairs lose the rest, so every length
// field equals what follows it.
void WriteScriptValue(ByteWriter& writer, const ScriptValue& value);

// False, with nothing written, when the list holds more values than its count byte can say.
bool WriteScriptValueList(ByteWriter& writer, const ScriptValues& values);

// Failures clear the reader's ok flag; the caller drops the whole message.
ScriptValue ReadScriptValue(ByteReader& reader, int depth = 0);
ScriptValues ReadScriptValueList(ByteReader& reader);

}  // namespace qor
