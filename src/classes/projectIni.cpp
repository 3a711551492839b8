/*
 * Reads a project folder's ini and converts the secrets kept in it. readType and readProperties
 * open the file anew on each call and look at the "Properties" group. Passwords pass through
 * passwordFromStored on reading and storedPassword for writing, with SecretProtector doing the
 * encryption. The compressed form is handled by compressedText and textFromCompressed, which undo
 * each other.
 */
#include "projectIni.h"

#include "SecretProtector.h"
#include "compressedData.h"
#include "iniFile.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>

namespace projectIni {

namespace {

const QString groupProperties = QStringLiteral("Properties");
const QString keyType = QStringLiteral("Type");
const QString keyPassword = QStringLiteral("Dw");

QString iniPathIn(const QString &projectFolder)
{
    return QDir(projectFolder).filePath(fileName());
}

} // namespace

QString fileName()
{
    return QStringLiteral("Vexa4_5.ini");
}

QString baseFileName()
{
    return QStringLiteral("Vexa4_5.vdb");
}

int readType(const QString &projectFolder)
{
    if (projectFolder.isEmpty() || !QFileInfo(projectFolder).isDir())
        return -1;
    const QString path = iniPathIn(projectFolder);
    // Checked before opening, so a folder without an ini gets its default type and no settings
    // object is made for it.
    if (!QFileInfo(path).isFile())
        return 1;
    const auto ini = openIniFile(path);
    ini->beginGroup(groupProperties);
    if (!ini->contains(keyType))
        return 1;
    return ini->value(keyType).toString().trimmed().toInt();
}

QHash<QString, QString> readProperties(const QString &projectFolder)
{
    QHash<QString, QString> properties;
    const QString path = iniPathIn(projectFolder);
    if (projectFolder.isEmpty() || !QFileInfo(path).isFile())
        return properties;
    const auto ini = openIniFile(path);
    ini->beginGroup(groupProperties);
    for (const QString &key : ini->childKeys()) {
        // A value with commas can arrive as a list, whose toString would be empty. Joining the
        // parts turns "a" and "b" back into "a,b".
        const QVariant value = ini->value(key);
        if (key == keyPassword)
            properties.insert(key, passwordFromStored(value));
        else if (value.userType() == QMetaType::QStringList)
            properties.insert(key, value.toStringList().join(QLatin1Char(',')));
        else
            properties.insert(key, value.toString());
    }
    return properties;
}

QString passwordFromStored(const QVariant &stored)
{
    // The stored type tells the two forms apart: a byte array is the compressed form, and anything
    // else is treated as text.
    if (stored.userType() == QMetaType::QByteArray)
        return textFromCompressed(stored.toByteArray());
    const QString text = stored.toString();
    if (text.isEmpty())
        return QString();
    // Only the protected form is read from text; a password never stood in the file in the clear.
    return SecretProtector::isProtected(text) ? SecretProtector().unprotect(text) : QString();
}

QVariant storedPassword(const QString &password)
{
    const QString protectedForm = SecretProtector().protect(password);
    // A null result means protection failed. The invalid value lets the caller tell this from a
    // password that was protected.
    return protectedForm.isNull() ? QVariant() : QVariant(protectedForm);
}

QByteArray compressedText(const QString &text)
{
    // Without this case qCompress would return a length header even for empty text.
    return text.isEmpty() ? QByteArray() : qCompress(text.toUtf8());
}

QString textFromCompressed(const QByteArray &compressed)
{
    if (compressed.isEmpty())
        return QString();
    // The bound limits how far a small damaged or forged value can grow in memory.
    return QString::fromUtf8(uncompressBounded(compressed, inflateBound::secret, "A compressed value of a project ini"));
}

} // namespace projectIni
