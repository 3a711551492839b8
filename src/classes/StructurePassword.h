#pragma once

#include <QByteArray>
#include <QString>

// The protection value of a protected structure (the project description's "ppass"), which
// travels with the project in its structure and its archives.
//
// New values are a salted PBKDF2-HMAC-SHA-256 digest of the password's UTF-8 bytes, written
//     $pbkdf2-sha256$<iterations>$<salt, Base64>$<digest, Base64>
// The leading "$" cannot occur in the earlier form, which is plain Base64: the password and five
// more characters, compressed as qCompress does (a four-byte big-endian length, then a zlib
// stream). Values of the earlier form are still accepted, never produced.
class StructurePassword
{
public:
    // The work factor of new digests.
    static constexpr int Iterations = 600000;
    // Stored values asking for more work than this are treated as damaged, so a value from
    // an archive cannot stall the program.
    static constexpr int MaxIterations = 10000000;

    // A new protection value for the password, with a salt of its own; empty when the random
    // salt cannot be had or the password is empty.
    static QString digest(const QString &password);
    // The same with a given salt and work factor; empty for bad parameters.
    static QString digest(const QString &password, const QByteArray &salt, int iterations);

    static bool isDigestForm(const QString &stored);

    // Whether the typed text is the password of the stored value. Exact: letter case and
    // blanks count. An empty text and a value that cannot be read match nothing.
    static bool matches(const QString &stored, const QString &typed);

    // The password an earlier-form value holds; ok false when it cannot be decoded.
    static QString earlierFormPassword(const QString &stored, bool *ok);
};
