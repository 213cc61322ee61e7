#include <windows.h>
// windows.h first
#include <bcrypt.h>

#include "shared/Sha256.h"

namespace qor {

struct Sha256Hasher::State {
  BCRYPT_ALG_HANDLE algorithm = nullptr;
  BCRYPT_HASH_HANDLE hash = nullptr;
  bool ok = false;
};

Sha256Hasher::Sha256Hasher() : state_(std::make_unique<State>()) {
  state_->ok = BCryptOpenAlgorithmProvider(&state_->algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0) >= 0 &&
               BCryptCreateHash(state_->algorithm, &state_->hash, nullptr, 0, nullptr, 0, 0) >= 0;
}

Sha256Hasher::~Sha256Hasher() {
  if (state_->hash) BCryptDestroyHash(state_->hash);
  if (state_->algorithm) BCryptCloseAlgorithmProvider(state_->algorithm, 0);
}

void Sha256Hasher::Update(const void* data, size_t size) {
  if (!state_->ok || size == 0) return;
  state_->ok =
      BCryptHashData(state_->hash, static_cast<PUCHAR>(const_cast<void*>(data)), static_cast<ULONG>(size), 0) >= 0;
}

std::optional<Sha256Digest> Sha256Hasher::Finish() {
  Sha256Digest digest{};
  if (!state_->ok || BCryptFinishHash(state_->hash, digest.data(), static_cast<ULONG>(digest.size()), 0) < 0) {
    state_->ok = false;
    return std::nullopt;
  }
  state_->ok = false;
  return digest;
}

}  // namespace qor
