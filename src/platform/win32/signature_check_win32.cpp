#include "platform/win32/signature_check_win32.h"

#include <windows.h>

#include <bcrypt.h>
#include <wincrypt.h>

#include <algorithm>
#include <vector>

#include "platform/win32/unique_handle.h"

namespace vantorel::win32 {
namespace {

struct AlgorithmTraits {
    using Type = BCRYPT_ALG_HANDLE;
    static Type Invalid() { return nullptr; }
    static void Close(Type handle) { ::BCryptCloseAlgorithmProvider(handle, 0); }
};
struct KeyTraits {
    using Type = BCRYPT_KEY_HANDLE;
    static Type Invalid() { return nullptr; }
    static void Close(Type handle) { ::BCryptDestroyKey(handle); }
};
using UniqueAlgorithm = UniqueHandle<AlgorithmTraits>;
using UniqueKey = UniqueHandle<KeyTraits>;

BYTE* Bytes(const std::string& data) { return reinterpret_cast<BYTE*>(const_cast<char*>(data.data())); }

// The r or s of a decoded signature (little-endian, maybe shorter than 32 bytes) as 32 big-endian bytes.
bool BigEndian32(const CRYPT_UINT_BLOB& value, BYTE* out) {
    DWORD size = value.cbData;
    while (size > 32 && value.pbData[size - 1] == 0) --size;  // a sign byte of DER's integer
    if (size > 32) return false;
    std::fill(out, out + 32, BYTE{0});
    for (DWORD i = 0; i < size; ++i) out[31 - i] = value.pbData[i];
    return true;
}

}  // namespace

bool Win32SignatureCheck::Sha256(const std::string& data, std::string& digest) {
    UniqueAlgorithm sha;
    if (!BCRYPT_SUCCESS(::BCryptOpenAlgorithmProvider(sha.put(), BCRYPT_SHA256_ALGORITHM, nullptr, 0))) return false;
    std::string result(32, '\0');
    if (!BCRYPT_SUCCESS(::BCryptHash(sha.get(), nullptr, 0, Bytes(data), static_cast<ULONG>(data.size()),
                                     Bytes(result), 32)))
        return false;
    digest.swap(result);
    return true;
}

bool Win32SignatureCheck::Verify(const std::string& publicKeyPem, const std::string& data,
                                 const std::string& signature) {
    if (data.size() > 0xFFFFFFFFu || signature.empty()) return false;
    // The PEM block to the DER SubjectPublicKeyInfo, decoded, imported as a CNG key.
    DWORD derSize = 0;
    if (!::CryptStringToBinaryA(publicKeyPem.c_str(), static_cast<DWORD>(publicKeyPem.size()),
                                CRYPT_STRING_BASE64HEADER, nullptr, &derSize, nullptr, nullptr))
        return false;
    std::vector<BYTE> der(derSize);
    if (!::CryptStringToBinaryA(publicKeyPem.c_str(), static_cast<DWORD>(publicKeyPem.size()),
                                CRYPT_STRING_BASE64HEADER, der.data(), &derSize, nullptr, nullptr))
        return false;
    UniqueLocalMemory info;
    DWORD infoSize = 0;
    if (!::CryptDecodeObjectEx(X509_ASN_ENCODING, X509_PUBLIC_KEY_INFO, der.data(), derSize,
                               CRYPT_DECODE_ALLOC_FLAG, nullptr, info.put(), &infoSize))
        return false;
    auto* keyInfo = static_cast<CERT_PUBLIC_KEY_INFO*>(info.get());
    if (keyInfo->Algorithm.pszObjId == nullptr || std::string(keyInfo->Algorithm.pszObjId) != szOID_ECC_PUBLIC_KEY)
        return false;
    UniqueKey key;
    if (!::CryptImportPublicKeyInfoEx2(X509_ASN_ENCODING, keyInfo, 0, nullptr, key.put())) return false;

    // The DER signature to r and s (little-endian), reversed into the r‖s that CNG takes.
    UniqueLocalMemory decoded;
    DWORD decodedSize = 0;
    if (!::CryptDecodeObjectEx(X509_ASN_ENCODING, X509_ECC_SIGNATURE, Bytes(signature),
                               static_cast<DWORD>(signature.size()), CRYPT_DECODE_ALLOC_FLAG, nullptr, decoded.put(),
                               &decodedSize))
        return false;
    // 32-byte r and s: P-256 (a key on another curve does not take a signature of this size).
    auto* rs = static_cast<CERT_ECC_SIGNATURE*>(decoded.get());
    BYTE raw[64];
    if (!BigEndian32(rs->r, raw) || !BigEndian32(rs->s, raw + 32)) return false;

    std::string digest;
    if (!Sha256(data, digest)) return false;
    return ::BCryptVerifySignature(key.get(), nullptr, Bytes(digest), 32, raw, sizeof raw, 0) == 0;
}

}  // namespace vantorel::win32
