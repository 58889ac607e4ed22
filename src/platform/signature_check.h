// What the update check asks of the system's cryptography: a SHA-256 digest, and whether a detached
// signature made with a P-256 key over the SHA-256 of some data is genuine. The formats are those
// the openssl command line writes: a public key as one "-----BEGIN PUBLIC KEY-----" block
// (`openssl ec -pubout`), a signature as the DER sequence of r and s (`openssl dgst -sha256 -sign`).
#pragma once

#include <string>

namespace vantorel::platform {

class SignatureCheck {
public:
    SignatureCheck() = default;
    SignatureCheck(const SignatureCheck&) = delete;
    SignatureCheck& operator=(const SignatureCheck&) = delete;
    virtual ~SignatureCheck() = default;

    // The 32-byte SHA-256 digest of `data` into `digest`; false (and `digest` untouched) when the
    // system cannot compute it.
    virtual bool Sha256(const std::string& data, std::string& digest) = 0;

    // True when `signature` is a valid ECDSA P-256 signature of the SHA-256 of `data` by the key in
    // `publicKeyPem` (one PEM block). False for a signature that does not match, and for a key or
    // a signature that cannot be read.
    virtual bool Verify(const std::string& publicKeyPem, const std::string& data, const std::string& signature) = 0;
};

}  // namespace vantorel::platform
