#pragma once

#include <QHash>
#include <QString>
#include <QVariant>

class QSettings;

// The project ini "Vexa4_5.ini" in every project folder: what kind of project the folder is,
// how it is reached and how its windows were laid out (groups "Properties", "Geometry",
// "Splitters"). A remote connection is a folder that holds only this file.
namespace projectIni {

QString fileName();
// "Vexa4_5.vdb", the base of a local or shared project.
QString baseFileName();

// The project type of a folder (Enums::ProjectType): -1 when the folder does not exist, 1 when
// it has no project ini or the ini has no "Type", else "Type" read as an integer (0 for a text
// that is no number).
int readType(const QString &projectFolder);
// Every key of "Properties" with its value as text (booleans "true" or "false"); empty when the
// folder or the file does not exist. Passwords ("Dw") come back in the clear.
QHash<QString, QString> readProperties(const QString &projectFolder);

// The password a stored "Dw" value holds: a protected value decrypted, a value of the earlier
// form (zlib-compressed UTF-8 with its length in front) uncompressed; empty when neither works.
QString passwordFromStored(const QVariant &stored);
// The value to store under "Dw" for a password: its protected form. Invalid (store nothing)
// when no protection key can be had.
QVariant storedPassword(const QString &password);

// The compressed form of a text ("Key", and "Dw" of earlier versions): its UTF-8 bytes as
// qCompress packs them (a four-byte big-endian length, then a zlib stream); an empty text is an
// empty array. The text back from that form; empty, with the reason logged, when it cannot be
// uncompressed or would grow past what a secret can be.
QByteArray compressedText(const QString &text);
QString textFromCompressed(const QByteArray &compressed);

} // namespace projectIni
