#include "iniFile.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QStringList>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <iterator>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// The program's own reader and writer of the toolkit's ini notation, registered as a settings
// format. Files of either read the same. Two things differ from the toolkit's ini format:
// - every character is written as UTF-8, characters beyond the Basic Multilingual Plane too
//   (the toolkit writes their two halves one by one, and a half is no UTF-8 character);
// - a value is read as text and only the plain forms are decoded (byte arrays, sizes, rectangles,
//   points); a serialized value ("@Variant(...)") is never decoded, so no line of a file can make
//   the reader build a huge or broken object: it stays text, which a key then reads as its default.
namespace {

const char HexDigits[] = "0123456789ABCDEF";

// The value of a digit in the base (8 or 16); -1 for any other character.
int digitValue(char c, int base)
{
    int value = -1;
    if (c >= '0' && c <= '9')
        value = c - '0';
    else if (c >= 'a' && c <= 'f')
        value = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        value = c - 'A' + 10;
    return value < base ? value : -1;
}

bool isHexDigit(uint c)
{
    return c < 0x80 && digitValue(char(c), 16) >= 0;
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// ----- writing

void appendEscapedKey(const QString &key, QByteArray &out)
{
    for (const QChar c : key) {
        const ushort ch = c.unicode();
        if (ch == '/') {
            out += '\\';
        } else if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_'
                   || ch == '-' || ch == '.') {
            out += char(ch);
        } else if (ch <= 0xFF) {
            out += '%';
            out += HexDigits[ch / 16];
            out += HexDigits[ch % 16];
        } else {
            out += "%U";
            for (int shift = 12; shift >= 0; shift -= 4)
                out += HexDigits[(ch >> shift) & 0xF];
        }
    }
}

// A value as the text the notation holds for it. Types without a plain form are written as their
// text; nothing is serialized.
QString valueText(const QVariant &value)
{
    switch (value.userType()) {
    case QMetaType::UnknownType:
        return QStringLiteral("@Invalid()");
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return QLatin1String("@ByteArray(") + QLatin1String(bytes.constData(), bytes.size()) + QLatin1Char(')');
    }
    case QMetaType::QRect: {
        const QRect r = value.toRect();
        return QStringLiteral("@Rect(%1 %2 %3 %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    }
    case QMetaType::QSize: {
        const QSize s = value.toSize();
        return QStringLiteral("@Size(%1 %2)").arg(s.width()).arg(s.height());
    }
    case QMetaType::QPoint: {
        const QPoint p = value.toPoint();
        return QStringLiteral("@Point(%1 %2)").arg(p.x()).arg(p.y());
    }
    default: {
        QString text = value.toString();
        if (text.contains(QChar::Null))
            return QLatin1String("@String(") + text + QLatin1Char(')');
        if (text.startsWith(QLatin1Char('@')))
            text.prepend(QLatin1Char('@'));
        return text;
    }
    }
}

void appendCodeEscape(uint ch, QByteArray &out)
{
    out += "\\x";
    out += QByteArray::number(ch, 16);
}

void appendEscapedText(const QString &text, QByteArray &out)
{
    // A byte array holds one byte per character; bytes above ASCII are escaped, not encoded.
    const bool bytes = text.startsWith(QLatin1String("@ByteArray("));
    const int start = out.size();
    bool needsQuotes = false;
    // After a hexadecimal escape a hexadecimal digit would continue it, so it is escaped too.
    bool escapeNextIfDigit = false;
    for (int i = 0; i < text.size(); ++i) {
        const ushort ch = text.at(i).unicode();
        if (ch == ';' || ch == ',' || ch == '=')
            needsQuotes = true;
        if (escapeNextIfDigit && isHexDigit(ch)) {
            appendCodeEscape(ch, out);
            continue;
        }
        escapeNextIfDigit = false;
        switch (ch) {
        case '\0':
            out += "\\0";
            escapeNextIfDigit = true;
            break;
        case '\a':
            out += "\\a";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\v':
            out += "\\v";
            break;
        case '"':
        case '\\':
            out += '\\';
            out += char(ch);
            break;
        default:
            if (ch <= 0x1F || ch == 0x7F || (bytes && ch > 0x7F)) {
                appendCodeEscape(ch, out);
                escapeNextIfDigit = true;
            } else if (ch < 0x80) {
                out += char(ch);
            } else if (QChar::isHighSurrogate(ch) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
                out += text.midRef(i, 2).toUtf8();
                ++i;
            } else if (QChar::isSurrogate(ch)) {
                // Half of a character, which UTF-8 cannot hold: kept as its code.
                appendCodeEscape(ch, out);
                escapeNextIfDigit = true;
            } else {
                out += QString(QChar(ch)).toUtf8();
            }
        }
    }
    if (needsQuotes || (out.size() > start && (out.at(start) == ' ' || out.at(out.size() - 1) == ' '))) {
        out.insert(start, '"');
        out += '"';
    }
}

void appendValue(const QVariant &value, QByteArray &out)
{
    const bool list = value.userType() == QMetaType::QStringList
                      || (value.userType() == QMetaType::QVariantList && value.toList().size() != 1);
    if (!list) {
        appendEscapedText(valueText(value), out);
        return;
    }
    const QVariantList items = value.toList();
    if (items.isEmpty()) {
        out += "@Invalid()";
        return;
    }
    for (int i = 0; i < items.size(); ++i) {
        if (i > 0)
            out += ", ";
        appendEscapedText(valueText(items.at(i)), out);
    }
}

bool writeIni(QIODevice &device, const QSettings::SettingsMap &map)
{
    // Keys at the top level go to the section "General"; a key "Group/Key" to its group.
    QMap<QString, QList<QPair<QString, QVariant>>> sections;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const int slash = it.key().indexOf(QLatin1Char('/'));
        const QString section = slash < 0 ? QString() : it.key().left(slash);
        sections[section].append({slash < 0 ? it.key() : it.key().mid(slash + 1), it.value()});
    }
    QByteArray out;
    for (auto section = sections.cbegin(); section != sections.cend(); ++section) {
        QByteArray name;
        appendEscapedKey(section.key(), name);
        if (name.isEmpty())
            name = "[General]";
        else if (qstricmp(name.constData(), "general") == 0)
            name = "[%General]";
        else
            name = '[' + name + ']';
        if (!out.isEmpty())
            out += '\n';
        out += name + '\n';
        for (const auto &entry : section.value()) {
            appendEscapedKey(entry.first, out);
            out += '=';
            appendValue(entry.second, out);
            out += '\n';
        }
    }
    // A file its reader would refuse is never written: the file keeps what it held.
    if (out.size() > MaxIniFileSize) {
        qWarning().noquote() << "The settings would take" << out.size() << "bytes, more than" << MaxIniFileSize
                             << "; they are not written";
        return false;
    }
    return device.write(out) == out.size();
}

// ----- reading

// One logical line from dataPos on, blank lines and comments (";" or "#" at the start) skipped; a
// quoted part may go on over line ends, a ";" outside quotes ends the line. False at the end.
bool readLine(const QByteArray &data, int &dataPos, int &lineStart, int &lineLen, int &equalsPos)
{
    const int size = data.size();
    bool inQuotes = false;
    equalsPos = -1;
    for (;;) {
        lineStart = dataPos;
        while (lineStart < size && isSpace(data.at(lineStart)))
            ++lineStart;
        if (lineStart < size && (data.at(lineStart) == ';' || data.at(lineStart) == '#')) {
            while (lineStart < size && data.at(lineStart) != '\n' && data.at(lineStart) != '\r')
                ++lineStart;
            dataPos = lineStart;
            continue;
        }
        break;
    }
    int i = lineStart;
    while (i < size) {
        const char ch = data.at(i++);
        if (ch == '=') {
            if (!inQuotes && equalsPos == -1)
                equalsPos = i - 1;
        } else if (ch == '\n' || ch == '\r') {
            if (!inQuotes) {
                --i;
                break;
            }
        } else if (ch == '\\') {
            // The escaped character (a quote, a line end) does not count; a line end taken
            // this way goes on with the next line, also "\r\n" or "\n\r".
            if (i < size) {
                const char escaped = data.at(i++);
                if (i < size && ((escaped == '\n' && data.at(i) == '\r') || (escaped == '\r' && data.at(i) == '\n')))
                    ++i;
            }
        } else if (ch == '"') {
            inQuotes = !inQuotes;
        } else if (ch == ';' && !inQuotes) {
            --i;
            break;
        }
    }
    dataPos = i;
    // A ";" that ended a line starts a comment up to the line's end.
    if (dataPos < size && data.at(dataPos) == ';') {
        while (dataPos < size && data.at(dataPos) != '\n' && data.at(dataPos) != '\r')
            ++dataPos;
    }
    lineLen = i - lineStart;
    return lineLen > 0;
}

QString unescapedKey(const QByteArray &data, int from, int to)
{
    QString result;
    QByteArray raw;
    const auto flush = [&] {
        result += QString::fromUtf8(raw);
        raw.clear();
    };
    int i = from;
    while (i < to) {
        const char ch = data.at(i);
        if (ch == '\\') {
            flush();
            result += QLatin1Char('/');
            ++i;
            continue;
        }
        if (ch != '%' || i == to - 1) {
            raw += ch;
            ++i;
            continue;
        }
        int first = i + 1;
        int digits = 2;
        if (data.at(first) == 'U') {
            ++first;
            digits = 4;
        }
        bool ok = first + digits <= to;
        for (int d = first; ok && d < first + digits; ++d)
            ok = digitValue(data.at(d), 16) >= 0;
        if (!ok) {
            raw += '%';
            ++i;
            continue;
        }
        flush();
        result += QChar(ushort(data.mid(first, digits).toUInt(nullptr, 16)));
        i = first + digits;
    }
    flush();
    return result;
}

void chopTrailingSpaces(QString &text, int limit)
{
    int end = text.size();
    while (end > limit && (text.at(end - 1) == QLatin1Char(' ') || text.at(end - 1) == QLatin1Char('\t')))
        --end;
    text.truncate(end);
}

// The text of a value: escapes read, quotes taken off, UTF-8 decoded; unquoted commas make it a
// list (*isList), whose items go to *items.
QString unescapedValue(const QByteArray &data, int from, int to, bool *isList, QStringList *items)
{
    static const char escapes[][2] = {{'a', '\a'}, {'b', '\b'}, {'f', '\f'},  {'n', '\n'},  {'r', '\r'}, {'t', '\t'},
                                      {'v', '\v'}, {'"', '"'},  {'?', '?'},  {'\'', '\''}, {'\\', '\\'}};
    QString current;
    bool inQuotes = false;
    bool quoted = false;
    *isList = false;
    int i = from;
    const auto skipSpaces = [&] {
        while (i < to && (data.at(i) == ' ' || data.at(i) == '\t'))
            ++i;
    };
    skipSpaces();
    // Blanks before this length are the value's own (escaped or quoted) and stay.
    int chopLimit = current.size();
    while (i < to) {
        const char ch = data.at(i);
        if (ch == '\\') {
            if (++i >= to)
                break;
            const char escaped = data.at(i++);
            const auto *known = std::find_if(std::begin(escapes), std::end(escapes),
                                             [escaped](const char(&pair)[2]) { return pair[0] == escaped; });
            if (known != std::end(escapes)) {
                current += QLatin1Char(known[0][1]);
            } else if (escaped == 'x' || (escaped >= '0' && escaped <= '7')) {
                // A character by its code: "\x" and hexadecimal digits, or octal digits.
                const bool hex = escaped == 'x';
                uint code = hex ? 0 : uint(escaped - '0');
                int digits = hex ? 0 : 1;
                for (; i < to; ++i, ++digits) {
                    const int value = digitValue(data.at(i), hex ? 16 : 8);
                    if (value < 0)
                        break;
                    code = code * (hex ? 16 : 8) + uint(value);
                }
                if (digits > 0)
                    current += QChar(ushort(code));
            } else if (escaped == '\n' || escaped == '\r') {
                if (i < to && (data.at(i) == '\n' || data.at(i) == '\r') && data.at(i) != escaped)
                    ++i;
            }
            chopLimit = current.size();
        } else if (ch == '"') {
            ++i;
            quoted = true;
            inQuotes = !inQuotes;
            if (!inQuotes) {
                skipSpaces();
                chopLimit = current.size();
            }
        } else if (ch == ',' && !inQuotes) {
            if (!quoted)
                chopTrailingSpaces(current, chopLimit);
            *isList = true;
            items->append(current);
            current.clear();
            quoted = false;
            ++i;
            skipSpaces();
            chopLimit = 0;
        } else {
            int j = i + 1;
            while (j < to && data.at(j) != '\\' && data.at(j) != '"' && data.at(j) != ',')
                ++j;
            current += QString::fromUtf8(data.constData() + i, j - i);
            i = j;
        }
    }
    if (!quoted)
        chopTrailingSpaces(current, chopLimit);
    if (*isList)
        items->append(current);
    return current;
}

// The integers of "@Name(a b ...)", count of them; empty when they are not that many numbers.
QList<int> numberArguments(const QString &text, int count)
{
    const int open = text.indexOf(QLatin1Char('('));
    const QStringList parts = text.mid(open + 1, text.size() - open - 2).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QList<int> numbers;
    for (const QString &part : parts) {
        bool ok = false;
        numbers.append(part.toInt(&ok));
        if (!ok)
            return {};
    }
    return numbers.size() == count ? numbers : QList<int>();
}

// The plain forms decoded; any other text, a serialized value among them, stays text.
QVariant valueOf(const QString &text)
{
    if (!text.startsWith(QLatin1Char('@')))
        return text;
    if (text.endsWith(QLatin1Char(')'))) {
        if (text.startsWith(QLatin1String("@ByteArray(")))
            return text.midRef(11, text.size() - 12).toLatin1();
        if (text.startsWith(QLatin1String("@String(")))
            return text.mid(8, text.size() - 9);
        if (text == QLatin1String("@Invalid()"))
            return QVariant();
        if (text.startsWith(QLatin1String("@Size("))) {
            const QList<int> n = numberArguments(text, 2);
            if (!n.isEmpty())
                return QSize(n.at(0), n.at(1));
        } else if (text.startsWith(QLatin1String("@Point("))) {
            const QList<int> n = numberArguments(text, 2);
            if (!n.isEmpty())
                return QPoint(n.at(0), n.at(1));
        } else if (text.startsWith(QLatin1String("@Rect("))) {
            const QList<int> n = numberArguments(text, 4);
            if (!n.isEmpty())
                return QRect(n.at(0), n.at(1), n.at(2), n.at(3));
        }
    }
    if (text.startsWith(QLatin1String("@@")))
        return text.mid(1);
    return text;
}

// A key as the settings look it up: no "/" at either end and none doubled. A key of the file read
// otherwise (of the section "[]", or a name with a separator at its end or two in a row) would be
// listed, but nothing would find it.
QString settingsKey(const QString &key)
{
    QString result;
    result.reserve(key.size());
    for (const QChar c : key) {
        if (c != QLatin1Char('/') || (!result.isEmpty() && !result.endsWith(QLatin1Char('/'))))
            result += c;
    }
    if (result.endsWith(QLatin1Char('/')))
        result.chop(1);
    return result;
}

bool readIni(QIODevice &device, QSettings::SettingsMap &map)
{
    if (device.size() > MaxIniFileSize)
        return false;
    const QByteArray data = device.readAll();
    int dataPos = data.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    QString section;
    int lineStart = 0;
    int lineLen = 0;
    int equalsPos = -1;
    while (readLine(data, dataPos, lineStart, lineLen, equalsPos)) {
        if (data.at(lineStart) == '[') {
            int close = data.indexOf(']', lineStart);
            if (close < 0 || close >= lineStart + lineLen)
                close = lineStart + lineLen;
            const QByteArray name = data.mid(lineStart + 1, close - lineStart - 1).trimmed();
            if (qstricmp(name.constData(), "general") == 0)
                section.clear();
            else if (qstricmp(name.constData(), "%general") == 0)
                section = QString::fromLatin1(name.mid(1)) + QLatin1Char('/');
            else
                section = unescapedKey(name, 0, name.size()) + QLatin1Char('/');
            continue;
        }
        // A line without "=" is no entry.
        if (equalsPos < 0)
            continue;
        int keyEnd = equalsPos;
        while (keyEnd > lineStart && (data.at(keyEnd - 1) == ' ' || data.at(keyEnd - 1) == '\t'))
            --keyEnd;
        const QString name = unescapedKey(data, lineStart, keyEnd);
        if (settingsKey(name).isEmpty())
            continue;
        const QString key = settingsKey(section + name);
        bool isList = false;
        QStringList items;
        const QString text = unescapedValue(data, equalsPos + 1, lineStart + lineLen, &isList, &items);
        if (isList) {
            for (QString &item : items)
                item = valueOf(item).toString();
            map.insert(key, items);
        } else {
            map.insert(key, valueOf(text));
        }
    }
    return true;
}

// The longest a writer is taken to need between making the lock file of an ini and writing its
// name into it (the two steps follow each other at once).
const qint64 LockNamingMs = 200;

qint64 modifiedMs(const struct stat &status)
{
    return qint64(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1000000;
}

// Tells of the removal of what is no lock file under the lock's name; false when it stays.
bool toldRemoval(const QByteArray &lockPath, bool removed)
{
    if (!removed) {
        qWarning().noquote() << "What is no lock file stands in the way of the settings' lock:"
                             << QFile::decodeName(lockPath);
        return false;
    }
    qWarning().noquote() << "Removed what is no lock file:" << QFile::decodeName(lockPath);
    return true;
}

// A writer that was stopped (killed, or the machine went down) in the middle of a write can leave
// the lock file of the ini with no name in it. The toolkit cannot tell whose it is and holds every
// write of the file for half a minute, until the lock has aged: the program would stand still at
// its start after such a crash. A lock file that names nobody, that no living program holds and
// that was made longer ago than a writer needs to name itself in it is removed. A writer locks
// the file as soon as it made it and names itself right after, so a living one is never taken
// for such a leftover.
// Something that is no regular file under the lock's name (a pipe, a device, a folder) is no lock
// of a writer, and the toolkit's lock would wait on it for ever: it is removed. False when it
// stays.
bool removeUnnamedLock(const QString &iniPath)
{
    const QByteArray lockPath = QFile::encodeName(iniPath + QStringLiteral(".lock"));
    // Not blocking: opening a pipe for reading would wait for a writer.
    const int descriptor = ::open(lockPath.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        struct stat entry;
        // Nothing there, or a file or folder this user cannot read: the toolkit's lock tells.
        if (::stat(lockPath.constData(), &entry) != 0 || S_ISREG(entry.st_mode) || S_ISDIR(entry.st_mode))
            return true;
        return toldRemoval(lockPath, ::unlink(lockPath.constData()) == 0 || errno == ENOENT);
    }
    bool waited = false;
    struct stat status;
    if (::fstat(descriptor, &status) == 0 && !S_ISREG(status.st_mode)) {
        ::close(descriptor);
        return toldRemoval(lockPath, (S_ISDIR(status.st_mode) ? ::rmdir(lockPath.constData())
                                                              : ::unlink(lockPath.constData()))
                                         == 0);
    }
    while (::fstat(descriptor, &status) == 0 && status.st_size == 0
           && ::flock(descriptor, LOCK_EX | LOCK_NB) == 0) {
        const qint64 age = QDateTime::currentMSecsSinceEpoch() - modifiedMs(status);
        if (waited || age >= LockNamingMs) {
            struct stat named;
            // Still the same file: not one another program made after the leftover went.
            if (::stat(lockPath.constData(), &named) == 0 && named.st_ino == status.st_ino
                && named.st_dev == status.st_dev && ::unlink(lockPath.constData()) == 0)
                qWarning().noquote() << "Removed the lock an unfinished write left:" << QFile::decodeName(lockPath);
            break;
        }
        // Just made: its writer may be about to name itself.
        ::flock(descriptor, LOCK_UN);
        QThread::msleep(static_cast<unsigned long>(qBound<qint64>(1, LockNamingMs - age, LockNamingMs)));
        waited = true;
    }
    ::close(descriptor);
    return true;
}

// The format of a file refused for its size: nothing is read, and a write fails, so the file stays
// as it is.
bool readNothing(QIODevice &, QSettings::SettingsMap &)
{
    return false;
}

bool writeNothing(QIODevice &, const QSettings::SettingsMap &)
{
    return false;
}

} // namespace

bool iniFileTooLarge(const QString &path)
{
    const QFileInfo file(path);
    return file.isFile() && file.size() > MaxIniFileSize;
}

std::unique_ptr<QSettings> openIniFile(const QString &path)
{
    static const QSettings::Format format =
        QSettings::registerFormat(QStringLiteral("ini"), readIni, writeIni, Qt::CaseSensitive);
    static const QSettings::Format refused =
        QSettings::registerFormat(QStringLiteral("ini"), readNothing, writeNothing, Qt::CaseSensitive);
    if (iniFileTooLarge(path)) {
        qWarning().noquote() << "The settings file" << path << "is larger than" << MaxIniFileSize
                             << "bytes; it is not read";
        return std::make_unique<QSettings>(path, refused);
    }
    const QFileInfo file(path);
    const bool special = file.exists() && !file.isFile();
    if (special || !removeUnnamedLock(path)) {
        if (special)
            qWarning().noquote() << "The settings file" << path << "is no regular file; it is not read";
        // The toolkit would open the file itself (a pipe waits for a writer for ever) or wait on
        // its lock: it is given a path below it, which names nothing that can be read or made.
        return std::make_unique<QSettings>(path + QStringLiteral("/refused"), refused);
    }
    return std::make_unique<QSettings>(path, format);
}
