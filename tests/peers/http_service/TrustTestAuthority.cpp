// Puts the test certificate authority into the Root store of the Wine prefix it runs in, after
// removing the authorities of earlier runs. Only ever run inside the tests' own prefix.

#include <windows.h>

#include <wincrypt.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

constexpr wchar_t kAuthorityName[] = L"qor test authority";

int RemoveEarlierAuthorities() {
  // The registry part of the user's Root store, where the authority was added.
  HCERTSTORE store = CertOpenStore(CERT_STORE_PROV_SYSTEM_REGISTRY_W, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, L"Root");
  if (!store) return 0;
  int removed = 0;
  for (;;) {
    PCCERT_CONTEXT found =
        CertFindCertificateInStore(store, X509_ASN_ENCODING, 0, CERT_FIND_SUBJECT_STR_W, kAuthorityName, nullptr);
    if (!found) break;
    if (!CertDeleteCertificateFromStore(found)) break;  // frees the context too
    ++removed;
  }
  CertCloseStore(store, 0);
  return removed;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: qor_trust_test_authority <certificate.der>\n");
    return 2;
  }
  std::ifstream file(argv[1], std::ios::binary);
  std::vector<BYTE> der((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (der.empty()) {
    std::fprintf(stderr, "certificate file missing or empty\n");
    return 1;
  }
  std::printf("removed %d earlier test authorities\n", RemoveEarlierAuthorities());
  if (!CertAddEncodedCertificateToSystemStoreW(L"Root", der.data(), static_cast<DWORD>(der.size()))) {
    std::fprintf(stderr, "could not add the certificate (%lu)\n", GetLastError());
    return 1;
  }
  return 0;
}
