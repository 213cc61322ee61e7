#pragma once
// A stand-in for the game executable's image: data words and jump stubs at the game's offsets, entering
// stand-in engine functions over a small world model with a call log. Test support only.

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

struct lua_State;
struct StandinWorldScene;

namespace qor::standin {

inline constexpr size_t kImageSize = 0x3200000;
// Every byte of the stand-in's objects that the game's layout does not give: a wrong offset reads garbage (a
// pointer that faults, a huge float), never a plausible zero.
inline constexpr uint8_t kPoison = 0xDB;

// The field of type T at a byte offset into one of the game's objects.
template <typename T>
T& At(void* base, uintptr_t offset) {
  return *reinterpret_cast<T*>(static_cast<uint8_t*>(base) + offset);
}

// The objects a character hangs on to (behaviour, controller, inventory), as the game lays them out.
struct EntityParts {
  uint32_t type = 0;
  uint8_t* behaviour = nullptr;
  uint8_t* behaviourState = nullptr;
  uint8_t* controller = nullptr;
  uint8_t* inventory = nullptr;
  uint8_t* weaponRecord = nullptr;
  uint8_t* frame = nullptr;
  uint8_t* fight = nullptr;
};

struct Human {
  std::string name;
  uint8_t* entity = nullptr;
};

// The model manager's behaviour: slots per slot type (a type not given here holds as many as the game's SDS
// slot configuration allows, after the client raised it), ticks until a request loads, paths it refuses or never
// loads.
struct StandinModelOptions {
  std::map<int, int> capacity;
  int loadTicks = 1;
  std::vector<std::string> refused;
  std::vector<std::string> neverLoading;
};

struct StandinModel {
  std::string path;
  int slotType = 0;
  int ticksLeft = 0;
  bool neverLoads = false;
  uint8_t* wrapper = nullptr;
};

// The main camera: where it stands, its axes, the field of view (radians) and the aspect value.
struct StandinCameraView {
  float position[3] = {0, -12, 2};
  float right[3] = {1, 0, 0};
  float forward[3] = {0, 1, 0};
  float up[3] = {0, 0, 1};
  float fieldOfView = 1.0f;
  float aspect = 16.0f / 9.0f;
};

// A prop that stands in the world from the start: its model key and place (StandinProps.cpp).
struct StandinProp {
  uint64_t key = 0;
  float position[3] = {0, 0, 0};
};

// A prop the client made, as the stand-in sees it.
struct StandinPropView {
  std::string name;
  uint64_t key = 0;  // of the model it was cloned from
  float position[3] = {0, 0, 0};
  float rotation[4] = {0, 0, 0, 0};  // as the game was given it
  float heading = 0;                 // of its matrix
  bool active = false;
  uint32_t modelId = 0;
};

struct StandinOptions {
  // Ticks after the free ride starts before the player stands somewhere other than the origin.
  int loadingTicks = 2;
  // Ticks after loading before the free ride's script activates Joe; negative: never.
  int joeActivatesAfter = 3;
  StandinModelOptions models;
  // Characters (type 14) alive at once, and model objects (one per character that wears a cloned model): the
  // game refuses more (CreateEntity and the model allocation give null). A destroyed character gives both back.
  int humans = 96;
  int modelObjects = 128;
  // A destroyed character's or car's memory is handed out again once this many others of its type were freed
  // after it: 0, at once, as the game's allocator does, so that whatever still holds the address meets its
  // successor there.
  int reuseFreedAfter = 0;
  // The call log kept in memory for CallLog and LogHas; off where a sink writes it out (a long run).
  bool keepCallLog = true;
  // Weapons, fists and animations: a one-off animation plays this many ticks; these animations are not loaded
  // (done at once); a fist fight keeps a character busy this many ticks after its last move.
  int animationTicks = 20;
  std::vector<std::string> unloadedAnimations;
  int fightTicks = 60;
  // The image is a test's own memory: write the PE headers too. Off inside the stand-in program, whose own
  // headers are real; only their time stamp is set to the supported build's.
  bool writeHeaders = true;
  // Cars: the models whose package "/sds/Cars/{name}.sds" loads (any other fails), ticks until one loads, and
  // whether the entity registry refuses to set cars up.
  std::vector<std::string> carModels = {"shubert_e_six", "smith_v8"};
  int carModelLoadTicks = 1;
  // A walking car command seats the character this many ticks later, as a walk to the door takes the game's
  // characters a while; 0 seats it at once, as a command at once does.
  int walkingEntryTicks = 0;
  bool refuseCarSetup = false;
  // The car call of this name faults, for fault tests: "SetModel", "Setup", "SetPosition", "SetDirection" or
  // "PhysicsReset".
  std::string faultingCarCall;
  // The game state's set call faults (the revive's last step), for fault tests.
  bool faultingGameStateSet = false;
  // Props (StandinProps.cpp): the world's props, and the props whose registry set-up fails, by name.
  std::vector<StandinProp> props;
  std::vector<std::string> propSetupRefuses;
};

// A car of the stand-in world as a test sees it.
struct StandinCarView {
  float position[3] = {};
  float heading = 0;
  float velocity[3] = {};
  float engine[4] = {};
  uint8_t flags = 0;
  bool active = false;
  bool destroyed = false;  // through the game's DestroyEntity
};

class StandinGame {
 public:
  // image: kImageSize bytes of readable, writable, executable memory that plays the executable's image.
  StandinGame(uint8_t* image, StandinOptions options = {});
  ~StandinGame();
  StandinGame(const StandinGame&) = delete;
  StandinGame& operator=(const StandinGame&) = delete;

  static StandinGame* Current();
  uintptr_t Base() const { return reinterpret_cast<uintptr_t>(image); }

  // What the game does at start: SDS slot configuration, module registration, script machine state.
  void Boot();
  // The menu's "new game": StartGame(type 0, 1, 0, "", 0) through the game's own address.
  void StartNewGame();
  // One logic-thread tick: the free ride's script, module ticks, then C_Player2::Update.
  void LogicTick();

  std::vector<std::string> CallLog();
  bool LogHas(const std::string& line);
  void Log(std::string line);
  // Receives each call-log line as it is logged (under the log's lock).
  void SetLogSink(void (*sink)(const std::string& line)) { logSink = sink; }

  // World model
  uint8_t* NewEntity(uint32_t type, const std::string& name);
  // The world matrix (3 rows of 4 floats, the position in the fourth column) in the entity's frame.
  static float* MatrixOf(uint8_t* entity);
  void SetEntityPosition(uint8_t* entity, float x, float y, float z);
  // The entity's matrix turned to face a direction, or to a rotation in the game's form.
  void FaceEntity(uint8_t* entity, const float direction[3]);
  void TurnEntity(uint8_t* entity, const float gameRotation[4]);
  bool IsActive(uint8_t* entity) const;
  uint8_t* FindHuman(const std::string& name);
  void* Player() const { return player; }
  float DatastoreNumber(const std::string& name);
  uint16_t SlotMaximum(int type);
  lua_State* ScriptState() const { return scriptState; }
  void CloseScriptState();
  // Writes a jump to `destination` at the given offset of the image.
  void PutStub(uintptr_t offset, const void* destination);
  // Makes the code at offset fault when called (an access violation), for fault tests.
  void PutFaultAt(uintptr_t offset);
  // The game's damage to a character: DoDamage with a message of the amount, type and attacker's game id.
  uintptr_t Damage(uint8_t* character, float amount, int32_t type, uint32_t attackerGameId);
  // The same through C_Human2::DoDamage, the damage of a character the game hurts as a person.
  uintptr_t HumanDamage(uint8_t* character, float amount, int32_t type, uint32_t attackerGameId);

  // Cars and traffic (StandinCars.cpp). The game's own traffic: a car of the model, and a character whose model
  // came through the game's traffic-model loading (the path "/sds/{name}.sds"), both active at the place.
  uint8_t* TrafficCar(const std::string& model, float x, float y, float z, uint8_t colour1 = 3, uint8_t colour2 = 7);
  uint8_t* TrafficPed(const std::string& name, float x, float y, float z);
  // The character moves into the entity-table group of that traffic model, as one wearing it is kept.
  bool JoinTrafficGroup(uint8_t* character, const std::string& modelName);
  // The game's own bookkeeping of who sits where; seat -1 takes the character out.
  void SeatInCar(uint8_t* character, uint8_t* car, int seat);
  // The car whose game name is `name`, or null; every car made.
  uint8_t* FindCar(const std::string& name);
  std::vector<uint8_t*> Cars();
  StandinCarView ViewCar(uint8_t* car);
  uint8_t* Occupant(uint8_t* car, int seat);
  bool IsCarModel(const void* model);
  void CarDestroyed(uint8_t* entity);        // called by DestroyEntity for any entity
  void ForgetWalkingEntry(uint8_t* entity);  // the entity ends: a walk to or into it is over
  // What a character's animation component plays, through the game's (hooked) animation function.
  void PlayAnimationOf(uint8_t* character, const char* name);

  // The camera manager's main camera (StandinCamera.cpp).
  void SetCamera(const StandinCameraView& view);

  // The camera and physics that game scripts and rays reach (StandinCamera.cpp, StandinPhysics.cpp).
  // The main camera at an offset in the player's frame looking at a point in that frame; false without one.
  bool LockCameraOnPlayer(const float offset[3], const float target[3]);
  void UnlockCamera();
  // Each tick: the camera follows the local player, as the game's own or as a script locked it.
  void FollowPlayer();
  bool IsRayContext(const void* p) const;
  // The rays the game casts itself, with its own ray context, every tick.
  void CastOwnRays();
  float groundHeight = 0;
  // The local character (StandinLocalPlayer.cpp): the path of the model it wears, the weapons it holds.
  std::string PlayerModelPath();
  std::set<int> PlayerWeapons();

  // Characters and models (StandinCharacters.cpp)
  // The character whose game name is `name` (its hash at +0x30), or null.
  uint8_t* FindNamed(const std::string& name);
  // Every character alive, the local one too; those the client made have no name of the game's.
  std::vector<Human> LiveHumans() { return humans; }
  std::vector<StandinModel> Models();
  bool IsModelWrapper(const void* wrapper);
  bool IsLoadedModel(const void* model);
  // The command a character was given last (kind 0 stand, 1 move) and how many it got; -1 without one.
  int CommandKind(uint8_t* character);
  int CommandsGiven(uint8_t* character);
  static void Position(uint8_t* entity, float out[3]);

  // Weapons, fists and animations (StandinActions.cpp)
  struct CharacterActions {
    std::string animation;  // empty when none plays
    bool loops = false;
    float value = 0;  // the animation call's value argument
    int ticksLeft = 0;
    std::set<int> weapons;  // carried, besides empty hands (1)
    bool unlimitedAmmo = false;
    uint32_t fightingWith = 0;  // the opponent's game id, 0 outside a fight
    int fightTicksLeft = 0;
  };
  CharacterActions ActionsOf(uint8_t* character);
  uint8_t* FindByGameId(uint32_t id);
  // The character carries the weapon and holds it in hand.
  void HoldWeapon(uint8_t* character, int weapon);
  // A character fires or makes a fist-fight move through the game's own functions, as the player or the game's
  // AI would; the local player picks a fight with whoever stands in front.
  void Fire(uint8_t* character, const float from[3], const float to[3]);
  void Strike(uint8_t* character, int move, float value);
  void PlayerPicksFight();
  uint8_t* EntityOfInventory(const void* inventory);
  // Called by stand-in engine functions.
  CharacterActions& ActionsFor(uint8_t* character);

  // Argument checks of the stand-in engine functions: a word they do not expect is logged as "fault: {what}"
  // and raises an access violation, as the game's code would fault on it.
  void Expect(bool ok, const char* what);
  [[noreturn]] void Fault(const char* what);
  // What the game's own update would crash on, found outside any call: logged and counted like a fault.
  void Report(const std::string& what);
  int Faults();
  bool IsEntity(const void* p);
  uint8_t* EntityOfBehaviour(const void* behaviour);
  uint8_t* EntityOfControllerCall(const void* controllerPlus70);
  // Handles are two words; only the slot that holds a live one can be released.
  void IssueHandle(void* slot);
  bool ReleaseHandleIn(const void* slot);
  uint8_t* Allocate(size_t size);

  // Model objects of the model owner's allocation (slot 39); a destroyed character's goes back.
  uint8_t* AllocateModelObject();
  bool IsModelObject(const void* p);
  int Humans();

  // Props (StandinProps.cpp): the live props the client made, in making order; models the world's props wear.
  std::vector<StandinPropView> MadeProps();
  bool IsPropModel(const void* model);
  void PropMade(uint8_t* entity);
  void ForgetPropImpl(uint8_t* entity);  // a prop the client made no longer is
  // The set-up record the entity registry hands out (StandinCars.cpp).
  bool IsRegistrySetup(const void* setup);
  // Map icons the game's navigation holds now, one line each, sorted (StandinMapIcons.cpp).
  std::vector<std::string> MapIcons();
  // The camera and every active thing, for the program's picture of the world (StandinWorldView.cpp).
  bool ViewWorld(StandinWorldScene& scene);

  // Called by stand-in engine functions.
  void* RequestModelImpl(const char* path, int slotType);
  void ReleaseModelImpl(uint8_t* wrapper);
  void AddCommandImpl(uint8_t* character, int kind, uint8_t* command);
  void* CreateEntityImpl(int type);
  void DestroyEntityImpl(uint8_t* entity);
  // The entity leaves the world model: any later call on it is a fault.
  void EndEntity(uint8_t* entity);
  // False when no group of the entity table held it.
  bool LeaveEntityTable(uint8_t* entity);
  void* MakeLuaState();
  void StartGameImpl(int type, int b, int c, const char* text, int value);
  void SetDatastore(const std::string& name, float value);
  void AddModuleTick(void (*callback)());

  StandinOptions options;
  int eventsPosted = 0;
  int lastEventA = -1, lastEventB = -1;

 private:
  void BuildData();
  void BuildCharacterWorld();
  void BuildCamera();
  void BuildLocalPlayerWorld();
  void DressPlayer(uint8_t* entity);
  void BuildActionWorld();
  void AdvanceActions();
  void BuildCarWorld();
  void MakeCar(uint8_t* car);
  void AdvanceCars();
  // The game's update reads every seat and every character's car: one that names an ended entity, or a seat and
  // a character that disagree, is a fault (each one reported once).
  void CheckSeats();
  void BuildPropWorld();
  void BuildPhysics();
  void AdvanceCharacterWorld();
  void PutFunction(uintptr_t offset, const void* destination, bool conditionalFirst);
  bool ViewFromPlayer(const float offset[3], const float target[3], StandinCameraView& view);
  int SlotCapacity(int slotType);

  uint8_t* image;
  size_t arenaUsed = 0;
  std::mutex logLock;
  std::vector<std::string> log;
  void (*logSink)(const std::string&) = nullptr;
  std::map<std::string, float> datastore;
  std::vector<Human> humans;
  std::mutex worldLock;  // entities, handles and the fault count; never held while faulting
  std::map<uint8_t*, EntityParts> entities;
  std::set<std::pair<uintptr_t, uintptr_t>> liveHandles;
  uintptr_t handlesIssued = 0;
  int faults = 0;
  uint32_t entitiesMade = 0;
  std::vector<StandinModel> models;
  std::vector<uint8_t*> freeWrappers;  // a released model request's wrapper and model, reused
  std::set<uint8_t*> modelObjects;
  std::vector<uint8_t*> freeModelObjects;
  std::map<uint32_t, std::deque<std::pair<uint8_t*, EntityParts>>> freed;  // by type: ended entities' memory
  std::set<std::pair<uint8_t*, uint8_t*>> seatFaults;                      // reported: (entity, what it named)
  std::map<uint8_t*, std::pair<int, int>> commands;                        // character: last kind, count
  std::map<uint8_t*, CharacterActions> actions;
  std::vector<void (*)()> moduleTicks;
  uint8_t* player = nullptr;
  uint8_t* camera = nullptr;
  bool cameraLocked = false;
  float lockOffset[3] = {};
  float lockTarget[3] = {};
  uint8_t* rayContext = nullptr;
  uint8_t* humanGroup = nullptr;
  uint8_t* carGroup = nullptr;
  uint8_t* sdsConfig = nullptr;
  lua_State* scriptState = nullptr;
  uint8_t* scriptGlobal = nullptr;
  bool freeRide = false;
  int freeRideTicks = 0;
  // Props: the client's (live ones) and the world's models by their key.
  std::vector<uint8_t*> madeProps;
  std::map<const void*, uint64_t> propModelKeys;
};

// The engine functions run on the game that is current.
inline StandinGame& Game() { return *StandinGame::Current(); }

// The local character's part of the engine functions and models (StandinLocalPlayer.cpp).
bool IsStandinKillMessage(const uint8_t* message);
uintptr_t StandinKill(uint8_t* character, uint8_t* message);
bool IsResidentModel(const void* model);

}  // namespace qor::standin
