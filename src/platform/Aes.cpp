/*
 * Encrypts and decrypts whole messages with AES through OpenSSL's EVP interface. The public
 * functions build a `Cipher` for one message, which picks the algorithm from the key's length, and
 * pass the data through `Run` once. GCM also has a tag, whose place in the order depends on the
 * direction: it is fetched after `Run` when sealing and handed over before `Run` when opening.
 */
#include "platform/Aes.h"

#include "platform/Error.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <limits>
#include <memory>

namespace {

constexpr int kBlockSize = 16;
constexpr int kNonceSize = 12;
constexpr int kTagSize = 16;

void Check(bool bSucceeded, const char* sProblem) {
    if (!bSucceeded) {
        ERR_clear_error();  // the queue is shared with this thread's TLS connections
        throw Error(ErrorKind::InvalidData, sProblem);
    }
}

const unsigned char* In(const QByteArray& bytes) {
    return reinterpret_cast<const unsigned char*>(bytes.constData());
}

unsigned char* Out(QByteArray& bytes) {
    return reinterpret_cast<unsigned char*>(bytes.data());
}

enum class Direction { Decrypt = 0, Encrypt = 1 };

/// One pass of the cipher over one message.
class Cipher {
public:
    Cipher(const char* sMode, Direction direction, const QByteArray& key, const QByteArray& nonce = {}) {
        // A key of 32 bytes with "gcm" gives "aes-256-gcm". One of 20 bytes gives "aes-160-gcm",
        // which does not exist, so the lookup also checks the key's size.
        const QByteArray name = "aes-" + QByteArray::number(key.size() * 8) + '-' + sMode;
        const EVP_CIPHER* cipher = EVP_get_cipherbyname(name.constData());
        Check(cipher != nullptr, "The key is not of a valid size for AES.");
        Check(_context && EVP_CipherInit_ex(_context.get(), cipher, nullptr, In(key), In(nonce),
                                            static_cast<int>(direction)) == 1,
              "The cipher could not be set up.");
    }

    QByteArray Run(const QByteArray& input) {
        // Leaves room for the extra block, since OpenSSL counts lengths in `int`.
        Check(input.size() < std::numeric_limits<int>::max() - kBlockSize, "The data is too large.");
        // ECB padding adds 1 to 16 bytes: 5 bytes become 16, and 16 become 32. GCM adds none.
        QByteArray output(input.size() + kBlockSize, '\0');
        int iBody = 0;
        int iTail = 0;
        // When decrypting, the final call is what checks the padding or the tag, so no output is
        // handed out before it has succeeded.
        Check(EVP_CipherUpdate(_context.get(), Out(output), &iBody, In(input), static_cast<int>(input.size())) == 1 &&
                  EVP_CipherFinal_ex(_context.get(), Out(output) + iBody, &iTail) == 1,
              "The key is wrong or the data is damaged.");
        output.truncate(iBody + iTail);
        return output;
    }

    void ExchangeTag(int iCommand, QByteArray& tag) {
        Check(EVP_CIPHER_CTX_ctrl(_context.get(), iCommand, kTagSize, tag.data()) == 1, "The tag is not valid.");
    }

private:
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> _context{EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free};
};

}  // namespace

QByteArray Aes::RandomBytes(qsizetype count) {
    QByteArray bytes(count, '\0');
    Check(RAND_bytes(Out(bytes), static_cast<int>(count)) == 1, "The random source has failed.");
    return bytes;
}

QByteArray Aes::EncryptEcb(const QByteArray& key, const QByteArray& plain) {
    return Cipher("ecb", Direction::Encrypt, key).Run(plain);
}

QByteArray Aes::DecryptEcb(const QByteArray& key, const QByteArray& cipher) {
    return Cipher("ecb", Direction::Decrypt, key).Run(cipher);
}

QByteArray Aes::SealGcm(const QByteArray& key, const QByteArray& plain) {
    // A fresh nonce for each message: GCM loses its protection when a nonce is used twice with the
    // same key.
    const QByteArray nonce = RandomBytes(kNonceSize);
    Cipher cipher("gcm", Direction::Encrypt, key, nonce);
    const QByteArray body = cipher.Run(plain);
    QByteArray tag(kTagSize, '\0');
    // The tag exists only once `Run` has finished the message.
    cipher.ExchangeTag(EVP_CTRL_GCM_GET_TAG, tag);
    return nonce + body + tag;
}

QByteArray Aes::OpenGcm(const QByteArray& key, const QByteArray& sealed) {
    // An empty message still takes 12 + 16 = 28 bytes. The slices below rely on this: 33 bytes
    // split into a nonce of 12, a body of 5 and a tag of 16.
    Check(sealed.size() >= kNonceSize + kTagSize, "The data is too short.");
    Cipher cipher("gcm", Direction::Decrypt, key, sealed.first(kNonceSize));
    QByteArray tag = sealed.last(kTagSize);
    // Must come before `Run`, whose final step compares the tag.
    cipher.ExchangeTag(EVP_CTRL_GCM_SET_TAG, tag);
    return cipher.Run(sealed.sliced(kNonceSize).chopped(kTagSize));
}
