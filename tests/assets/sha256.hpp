#pragma once
// An independent digest source, computed the way the policy spells it.
#include <string>

#include <openssl/evp.h>

namespace morvast_app::assets::testing {

inline std::string sha256_source(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
  unsigned char base64[64] = {};
  EVP_EncodeBlock(base64, digest, static_cast<int>(length));
  return "'sha256-" + std::string(reinterpret_cast<char*>(base64)) + "'";
}

}  // namespace morvast_app::assets::testing
