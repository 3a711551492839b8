#pragma once

#include <QByteArray>
#include <QString>

// Keeps the passwords the program stores in its own files (the proxy password of the
// application ini, the cloud passwords of the storage list) unreadable to anyone but
// the user: AES-256-GCM with a random key that lives in a file only the user can read.
//
// A protected value is the marker "vxs1:" followed by the Base64 of nonce, cipher text
// and tag. Any other stored value is an older plain password and is read as it stands.
class SecretProtector
{
public:
    // keyFilePath: the user's key file; created (mode 0600) on the first protect().
    explicit SecretProtector(const QString &keyFilePath = defaultKeyFilePath());

    // The key file under the user's configuration folder.
    static QString defaultKeyFilePath();

    static bool isProtected(const QString &stored);

    // The protected form of plain; an empty text stays empty. A null text when no key
    // could be read or made (the caller must then not store the password).
    QString protect(const QString &plain) const;

    // The password a stored value holds: a plain value unchanged, a protected one
    // decrypted, and an empty text when it cannot be decrypted (another user's or
    // another machine's key, a damaged value).
    QString unprotect(const QString &stored) const;

private:
    QByteArray readKey() const;
    QByteArray readOrCreateKey() const;

    QString m_keyFilePath;
};
