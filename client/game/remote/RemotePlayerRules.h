#pragma once
// The decisions behind the remote characters: which look a record wants, and how a character is steered
// towards its sampled state. Pure; the game calls are the caller's.

#include <cstdint>
#include <string>

#include "client/game/GameTypes.h"

namespace qor::client {

inline constexpr const char* kFallbackDefault = "#default";
inline constexpr const char* kFallbackOurs = "#ours";

// The facing direction that the game's set-direction call takes.
Vec3 HeadingToRotation(float heading);
// A character's heading from its world matrix (3 rows of 4 floats).
float MatrixHeading(const float matrix[12]);

// The wanted model unless it is empty or the character lends its slot; else the default look.
std::string WantedLook(const std::string& wantedModel, int64_t lentUntil, int64_t now);

bool IsFallbackLook(const std::string& worn);

enum class LookStep {
  Keep,       // the character wears what it wants
  Wait,       // a fallback wearer before its next fresh try
  FreshLoad,  // a fallback wearer's time has come: forget the model's entry and load it afresh
  Load,       // load the wanted look
};
LookStep ChooseLookStep(bool hasCharacter, const std::string& worn, const std::string& want, bool retryArmed,
                        int64_t retryAt, int64_t now);

enum class MovementAction {
  PlaceAndFace,  // no commands or no matrix: put it on the sample and turn it
  Place,         // too far off: put it on the sample at once
  Move,
  Stand,
};

struct MovementInput {
  PlayerStateData sample;
  bool aiming = false;
  Vec3 aimPoint;
  bool haveCommands = true;
  bool matrixRead = true;
  Vec3 current;  // the character's position, when the matrix read
  bool lastCommandWasMove = false;
};

struct MovementPlan {
  MovementAction action = MovementAction::Stand;
  Vec3 facing;           // unit, z 0
  float directionX = 0;  // the move command's direction
  float directionY = 0;
  uint8_t speed = 0;   // 0 walk, 1 run, 2 sprint
  bool creep = false;  // a standing character is moved a little towards the sample
  Vec3 creepTo;
};

MovementPlan PlanMovement(const MovementInput& in);

// When a character the game refused is tried again: the delay doubles with each refusal in a row, from
// `first` up to `most`.
int64_t NextCreateAttempt(int32_t refusals, int64_t now, int64_t first, int64_t most);

// A command may stay as it is only while it was given, is of the wanted kind, and (asked last) still runs.
bool MayKeepCommand(bool commandGiven, bool lastCommandWasMove, bool wantMove);

}  // namespace qor::client
