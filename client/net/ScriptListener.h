#pragma once
// How the network client drives client resources; the script host implements it.

#include <string>
#include <vector>

#include "client/game/ScriptValue.h"
#include "shared/SharedBytes.h"

namespace qor::client {

class ScriptListener {
 public:
  // One file of a resource, in the order of the resource's manifest.
  struct File {
    std::string path;             // inside the resource, forward slashes
    SharedBytes content;          // one buffer for every entry of a digest, from the cache to the pages
    bool isClientScript = false;  // only flagged files run; every file is offered to pages
  };

  // The slot order is fixed.
  virtual ~ScriptListener() = default;
  virtual void OnResourceStart(const std::string& resource, const std::vector<File>& files) = 0;
  virtual void OnResourceStop(const std::string& resource) = 0;
  virtual void OnServerEvent(const std::string& resource, const std::string& event,
                             const std::vector<ScriptValue>& args) = 0;
  virtual void OnStopAll() = 0;
  virtual void OnLocalEvent(const std::string& event, const std::vector<ScriptValue>& args) = 0;
};

}  // namespace qor::client
