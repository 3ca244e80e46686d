/*
 * Makes and checks the two parts of a stored password text: an Argon2id hash and a short unkeyed
 * code over a user's values. New hashes use the shared limits that SetPasswordHashLimits replaces,
 * while checking takes its parameters from the hash text itself. A hash text passes HashBytes and
 * a prefix test before libsodium parses it, and EnsureSodium runs ahead of the library's work.
 */
#include "shell/user/PasswordHash.h"

#include <QByteArray>
#include <QtEndian>
#include <sodium.h>
#include <stdexcept>

namespace orbela::shell {

namespace {

TPasswordHashLimits& Limits()
{
    static TPasswordHashLimits limits = InteractivePasswordHashLimits();
    return limits;
}

void EnsureSodium()
{
    // Safe to call repeatedly; it only fails when the library cannot set itself up.
    if (sodium_init() < 0)
        throw std::runtime_error("Knihovnu pro ukládání hesel nelze inicializovat.");
}

// The hash text as libsodium reads it: ASCII and shorter than its buffer.
bool HashBytes(const QString& hash, QByteArray& out)
{
    // The buffer size counts the closing zero, so a text of exactly that many characters is
    // already too long.
    if (hash.isEmpty() || hash.size() >= int(crypto_pwhash_argon2id_STRBYTES))
        return false;
    for (const QChar c : hash)
        if (c.unicode() < 0x21 || c.unicode() > 0x7e)
            return false;
    // Nothing is lost here: the loop let through only 0x21 to 0x7e, so each character is one byte
    // and no zero can end the C string early.
    out = hash.toLatin1();
    return true;
}

// The length goes in front so that neighbouring values cannot run together: "ab", "c" is fed as 2,
// ab, 1, c, but "a", "bc" as 1, a, 2, bc.
void AddPart(crypto_generichash_state& state, const QByteArray& bytes)
{
    unsigned char length[4];
    qToLittleEndian<quint32>(quint32(bytes.size()), length);
    crypto_generichash_update(&state, length, sizeof length);
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(bytes.constData()),
                              size_t(bytes.size()));
}

} // namespace

TPasswordHashLimits InteractivePasswordHashLimits()
{
    return {crypto_pwhash_argon2id_OPSLIMIT_INTERACTIVE, crypto_pwhash_argon2id_MEMLIMIT_INTERACTIVE};
}

TPasswordHashLimits SetPasswordHashLimits(const TPasswordHashLimits& limits)
{
    const TPasswordHashLimits previous = Limits();
    Limits() = limits;
    return previous;
}

QString HashPassword(const QString& password)
{
    EnsureSodium();
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_argon2id_STRBYTES];
    if (crypto_pwhash_argon2id_str(out, utf8.constData(), size_t(utf8.size()), Limits().OpsLimit,
                                   Limits().MemLimit)
        != 0)
        throw std::runtime_error("Pro uložení hesla není dost paměti.");
    return QString::fromLatin1(out);
}

bool IsPasswordHash(const QString& hash)
{
    QByteArray bytes;
    if (!HashBytes(hash, bytes) || !hash.startsWith(QLatin1String(crypto_pwhash_argon2id_STRPREFIX)))
        return false;
    EnsureSodium();
    // Parses the whole text (parameters, salt, hash) without computing anything.
    return crypto_pwhash_argon2id_str_needs_rehash(bytes.constData(), crypto_pwhash_argon2id_OPSLIMIT_INTERACTIVE,
                                                   crypto_pwhash_argon2id_MEMLIMIT_INTERACTIVE)
           != -1;
}

bool VerifyPasswordHash(const QString& hash, const QString& password)
{
    QByteArray bytes;
    if (!HashBytes(hash, bytes) || !hash.startsWith(QLatin1String(crypto_pwhash_argon2id_STRPREFIX)))
        return false;
    EnsureSodium();
    const QByteArray utf8 = password.toUtf8();
    return crypto_pwhash_argon2id_str_verify(bytes.constData(), utf8.constData(), size_t(utf8.size())) == 0;
}

QString UserIntegrityCode(const QString& rightsText, bool vsechnyFirmy, const QStringList& firmy,
                          const QString& userName, const QString& uid, const QString& displayName,
                          const QString& hashPart)
{
    EnsureSodium();
    crypto_generichash_state state;
    crypto_generichash_init(&state, nullptr, 0, 16);
    AddPart(state, QByteArrayLiteral("Orbela user 1"));
    AddPart(state, rightsText.toUtf8());
    AddPart(state, vsechnyFirmy ? QByteArrayLiteral("1") : QByteArrayLiteral("0"));
    AddPart(state, QByteArray::number(firmy.size()));
    for (const QString& line : firmy)
        AddPart(state, line.toUtf8());
    AddPart(state, userName.toUtf8());
    AddPart(state, uid.toUtf8());
    AddPart(state, displayName.toUtf8());
    AddPart(state, hashPart.toUtf8());
    unsigned char digest[16];
    crypto_generichash_final(&state, digest, sizeof digest);

    // 19 characters of 5 bits each: the first 95 bits of the digest.
    static const char kAlphabet[] = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
    QString code;
    code.reserve(kIntegrityCodeLength);
    // Bits are taken from the highest of each byte down, and a character can span two bytes: for i
    // = 1, bits 5 to 9 are the low three of digest[0] and the top two of digest[1]. The last bit
    // read is 18 * 5 + 4 = 94, in digest[11].
    for (int i = 0; i < kIntegrityCodeLength; ++i) {
        int value = 0;
        for (int b = 0; b < 5; ++b) {
            const int bit = i * 5 + b;
            value = (value << 1) | ((digest[bit / 8] >> (7 - bit % 8)) & 1);
        }
        code += QLatin1Char(kAlphabet[value]);
    }
    return code;
}

} // namespace orbela::shell
