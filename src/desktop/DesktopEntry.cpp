#include "DesktopEntry.h"

#include "classes/Translator.h"

#include <algorithm>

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

// A value as the entry's strings hold it: a backslash doubled, a line break and a tab written
// as escapes, and a space first written as one (others may stand as they are).
QString entryString(const QString &value)
{
    QString escaped;
    for (const QChar c : value) {
        if (c == QLatin1Char('\\'))
            escaped += QLatin1String("\\\\");
        else if (c == QLatin1Char('\n'))
            escaped += QLatin1String("\\n");
        else if (c == QLatin1Char('\t'))
            escaped += QLatin1String("\\t");
        else if (c == QLatin1Char('\r'))
            escaped += QLatin1String("\\r");
        else if (c == QLatin1Char(' ') && escaped.isEmpty())
            escaped += QLatin1String("\\s");
        else
            escaped += c;
    }
    return escaped;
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

QString DesktopEntry::execProgram(const QString &program)
{
    // Inside double quotes a double quote, a backquote, a dollar sign and a backslash take a
    // backslash; a percent sign, which starts a field code, is doubled in any case.
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    QString argument = program;
    argument.replace(QLatin1Char('%'), QLatin1String("%%"));
    if (std::any_of(argument.cbegin(), argument.cend(), [](QChar c) { return reserved.contains(c); })) {
        QString quoted;
        for (const QChar c : qAsConst(argument)) {
            if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
                quoted += QLatin1Char('\\');
            quoted += c;
        }
        argument = QLatin1Char('"') + quoted + QLatin1Char('"');
    }
    return entryString(argument);
}

QByteArray DesktopEntry::desktopFile(const Translator &translator, const QString &program)
{
    // "%f": the program takes one file, a project archive to import.
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Version=1.4\n"
           "Name=Vexa\n"
        + translatedKey(translator, QStringLiteral("GenericName"), genericName)
        + translatedKey(translator, QStringLiteral("Comment"), comment)
        + "Icon=" + applicationId().toUtf8() + "\n"
        + "TryExec=" + entryString(program).toUtf8() + "\n"
        + "Exec=" + execProgram(program).toUtf8() + " %f\n"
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
