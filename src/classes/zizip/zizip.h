#pragma once

#include <QByteArray>

// The structure container "Vexa4_5.vst": a zip archive whose one entry "v4" holds the
// structure XML (UTF-8, ended by one zero byte), deflated and enciphered with the
// traditional PKWARE encryption. Standard tools open it with the password.
//
// The passwords are settings with built-in defaults: the current one is used for writing
// and tried first when reading, the older one only when reading. Neither is ever written
// to a diagnostic line.
class zizip
{
public:
    enum Result {
        Ok = 0,
        CannotOpen = 1,   // missing, or no zip archive
        NoEntry = 2,      // no entry "v4"
        WrongPassword = 3, // neither password opens the entry
        Damaged = 4,      // the entry does not inflate, or its CRC-32 or size is wrong
        CannotWrite = 5,
    };

    // Creates the container at the 8-bit path, replacing a file there only once the new
    // one is complete. The entry holds the text up to its first zero byte, then a zero. When
    // it fails, errno holds the system's reason (0 when the system gave none).
    static bool write(const char *path, const QByteArray &text, Result *result = nullptr);
    // The entry's data as stored, zero byte included; empty on any failure.
    static QByteArray read(const char *path, Result *result = nullptr);

    static void setPasswords(const QByteArray &current, const QByteArray &older);
    static void resetPasswords();
    static QByteArray defaultCurrentPassword();
    static QByteArray defaultOlderPassword();

private:
    static QByteArray readEntry(void *archive, Result *result);
};
