#include <openssl/evp.h>

#include "shared/Sha256.h"

namespace qor {

struct Sha256Hasher::State {
  EVP_MD_CTX* context = nullptr;
  bool ok = false;
};

Sha256Hasher::Sha256Hasher() : state_(std::make_unique<State>()) {
  state_->context = EVP_MD_CTX_new();
  state_->ok = state_->context != nullptr && EVP_DigestInit_ex(state_->context, EVP_sha256(), nullptr) == 1;
}

Sha256Hasher::~Sha256Hasher() { EVP_MD_CTX_free(state_->context); }

void Sha256Hasher::Update(const void* data, size_t size) {
  if (!state_->ok || size == 0) return;
  state_->ok = EVP_DigestUpdate(state_->context, data, size) == 1;
}

std::optional<Sha256Digest> Sha256Hasher::Finish() {
  Sha256Digest digest{};
  unsigned int length = 0;
  const bool ok = state_->ok && EVP_DigestFinal_ex(state_->context, digest.data(), &length) == 1 && length == 32;
  state_->ok = false;
  if (!ok) return std::nullopt;
  return digest;
}

}  // namespace qor
