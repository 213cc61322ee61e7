#include <windows.h>
// windows.h first
#include <bcrypt.h>

#include "shared/Sha256.h"

namespace qor {

namespace {

// Opening the provider costs far more than hashing a small file, so it is opened once and kept for
// the process; its handle may be shared by threads.
BCRYPT_ALG_HANDLE Provider() {
  static const BCRYPT_ALG_HANDLE provider = [] {
    BCRYPT_ALG_HANDLE handle = nullptr;
    return BCryptOpenAlgorithmProvider(&handle, BCRYPT_SHA256_ALGORITHM, nullptr, 0) >= 0 ? handle : nullptr;
  }();
  return provider;
}

}  // namespace

struct Sha256Hasher::State {
  BCRYPT_HASH_HANDLE hash = nullptr;
  bool ok = false;
};

Sha256Hasher::Sha256Hasher() : state_(std::make_unique<State>()) {
  const BCRYPT_ALG_HANDLE provider = Provider();
  state_->ok = provider != nullptr && BCryptCreateHash(provider, &state_->hash, nullptr, 0, nullptr, 0, 0) >= 0;
}

Sha256Hasher::~Sha256Hasher() {
  if (state_->hash) BCryptDestroyHash(state_->hash);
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
