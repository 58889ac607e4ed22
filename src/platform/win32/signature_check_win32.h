// SignatureCheck on Windows: crypt32 reads the PEM public key and the DER signature, BCrypt hashes
// and verifies (CNG's ECDSA P-256).
#pragma once

#include "platform/signature_check.h"

namespace vantorel::win32 {

class Win32SignatureCheck final : public platform::SignatureCheck {
public:
    bool Sha256(const std::string& data, std::string& digest) override;
    bool Verify(const std::string& publicKeyPem, const std::string& data, const std::string& signature) override;
};

}  // namespace vantorel::win32
