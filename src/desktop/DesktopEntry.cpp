#include "DesktopEntry.h"

#include "classes/Translator.h"

#include <QHash>
#include <QXmlStreamWriter>

namespace {

const char *const genericName = "Database application builder";
const char *const comment = "Build and run database applications without programming";
const char *const archiveComment = "Vexa project archive";

// The key's English text and its translation into every other language of the interface.
QByteArray translatedKey(const Translator &translator, const QString &key, const char *text)
{
    QByteArray lines = key.toUtf8() + '=' + QByteArray(text) + '\n';
    for (const QString &code : translator.languages()) {
        if (code != QLatin1String("en"))
            lines += QStringLiteral("%1[%2]=%3\n").arg(key, DesktopEntry::localeName(code),
                                                      translator.Tr(QString::fromUtf8(text), code)).toUtf8();
    }
    return lines;
}

} // namespace

QString DesktopEntry::applicationId()
{
    return QStringLiteral("vexa");
}

QString DesktopEntry::archiveType()
{
    return QStringLiteral("application/x-vexa-project");
}

QString DesktopEntry::localeName(const QString &languageCode)
{
    static const QHash<QString, QString> differing{
        {QStringLiteral("by"), QStringLiteral("be")}, {QStringLiteral("kz"), QStringLiteral("kk")},
        {QStringLiteral("ua"), QStringLiteral("uk")}};
    return differing.value(languageCode, languageCode);
}

QByteArray DesktopEntry::desktopFile(const Translator &translator)
{
    // "%f": the program takes one file, a project archive to import.
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Version=1.4\n"
           "Name=Vexa\n"
        + translatedKey(translator, QStringLiteral("GenericName"), genericName)
        + translatedKey(translator, QStringLiteral("Comment"), comment)
        + "Icon=" + applicationId().toUtf8() + "\n"
        + "TryExec=" + applicationId().toUtf8() + "\n"
        + "Exec=" + applicationId().toUtf8() + " %f\n"
        + "Terminal=false\n"
          "StartupNotify=true\n"
          "StartupWMClass=" + applicationId().toUtf8() + "\n"
        + "Categories=Office;Database;Qt;\n"
          "MimeType=" + archiveType().toUtf8() + ";\n";
}

QByteArray DesktopEntry::mimePackage(const Translator &translator)
{
    QByteArray package;
    QXmlStreamWriter xml(&package);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeDefaultNamespace(QStringLiteral("http://www.freedesktop.org/standards/shared-mime-info"));
    xml.writeStartElement(QStringLiteral("mime-info"));
    xml.writeStartElement(QStringLiteral("mime-type"));
    xml.writeAttribute(QStringLiteral("type"), archiveType());
    xml.writeTextElement(QStringLiteral("comment"), QString::fromUtf8(archiveComment));
    for (const QString &code : translator.languages()) {
        if (code == QLatin1String("en"))
            continue;
        xml.writeStartElement(QStringLiteral("comment"));
        xml.writeAttribute(QStringLiteral("xml:lang"), localeName(code));
        xml.writeCharacters(translator.Tr(QString::fromUtf8(archiveComment), code));
        xml.writeEndElement();
    }
    // An archive is a zip file: what opens zip files opens it too.
    xml.writeEmptyElement(QStringLiteral("sub-class-of"));
    xml.writeAttribute(QStringLiteral("type"), QStringLiteral("application/zip"));
    for (const char *pattern : {"*.vpr", "*.vp4"}) {
        xml.writeEmptyElement(QStringLiteral("glob"));
        xml.writeAttribute(QStringLiteral("pattern"), QString::fromLatin1(pattern));
    }
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return package;
}
