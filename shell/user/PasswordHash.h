#pragma once
// The parts of a user's stored password text ("Heslo" of the users table):
//
//   the integrity code (19 characters), then the password's Argon2id hash
//   (libsodium's crypto_pwhash_str, about 97 characters), or nothing after the
//   code for the empty password.
//
// The hash cannot be turned back into the password, and every new hash has a
// salt of its own. The integrity code is a seal, not a keyed secret: a fixed
// function of the user's rights, firms, name, mark, display name and the hash
// part, so that a row edited with another tool (a right switched on, a hash
// blanked or taken from another user) no longer matches its code and logon is
// refused.

#include <QString>
#include <QStringList>
#include <cstddef>

namespace orbela::shell {

inline constexpr int kIntegrityCodeLength = 19;

struct TPasswordHashLimits {
    unsigned long long OpsLimit = 0;
    std::size_t MemLimit = 0;
};

// libsodium's interactive limits: about 0.1 s and 64 MB for each hash.
TPasswordHashLimits InteractivePasswordHashLimits();
// The limits of the hashes made from now on; answers the previous ones. A hash
// carries its own limits, so hashes made with other limits still verify
// (tests lower the limits here to stay fast).
TPasswordHashLimits SetPasswordHashLimits(const TPasswordHashLimits& limits);

// A new hash of the password, with a new salt each time. Throws
// std::runtime_error when hashing fails (not enough memory).
QString HashPassword(const QString& password);
// Whether the text is a well-formed Argon2id hash; it is parsed, not computed.
bool IsPasswordHash(const QString& hash);
// Whether the password matches the hash; never for a text that is no hash.
bool VerifyPasswordHash(const QString& hash, const QString& password);

// The integrity code of a user's values: BLAKE2b over the length-prefixed
// sequence of the values (each firm line separately), written as 19 characters
// of a 32-character alphabet.
QString UserIntegrityCode(const QString& rightsText, bool vsechnyFirmy, const QStringList& firmy,
                          const QString& userName, const QString& uid, const QString& displayName,
                          const QString& hashPart);

} // namespace orbela::shell
