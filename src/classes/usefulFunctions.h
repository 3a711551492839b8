#pragma once

#include "SimpleCrypt.h"
#include "projectInfo.h"

#include <QDateTime>
#include <QDir>
#include <QDomElement>
#include <QHash>
#include <QIcon>
#include <QLocale>
#include <QMap>
#include <QMutex>
#include <QSize>
#include <QObject>
#include <QString>
#include <QStringList>

class QImage;
class QImageReader;

// The one process-wide utility object, created at start-up right after the translator and
// reached through usefulFunctions::instance. It holds the configured date format (the one
// form in which dates travel as text through the program), reads typed dates and times,
// owns the cipher of the built-in texts, evaluates calculation formulas, and holds the small
// file, picture and icon services that windows of several subsystems share.
class usefulFunctions : public QObject
{
public:
    explicit usefulFunctions(QObject *parent = nullptr);
    ~usefulFunctions() override;

    static usefulFunctions *instance;

    // The configured date format, a Qt date pattern such as "dd.MM.yyyy". Safe to read from
    // any thread (the recalculation of stored records reads it on a worker thread).
    QString dateFormat() const;
    // The separator of this machine's short date format: one of "-", "/", ".", ",", " ".
    QString dateSeparator() const;
    // Puts a format in place as it is, as the options dialog does when the user picks one.
    void assignDateFormat(const QString &format);
    // The settings form (ini key "DF") has blanks in place of the separator, so the
    // separator always is this machine's: "dd MM yyyy" becomes "dd.MM.yyyy" here.
    void setDateFormat(const QString &settingsForm);
    QString dateFormatForSettings() const;

    // A typed date in the configured format; "?" when it cannot be read, "" for "".
    QString normalizeDate(const QString &typed) const;
    // The same for a date format of the caller's: every form a typed date may take in it (other
    // separators, one-digit parts, a short or no year, the year first with four digits).
    static QString normalizeDateIn(const QString &typed, const QString &format);
    // A typed time as "HHmm" (compact) or "HH:mm"; "?" when it cannot be read.
    QString normalizeTime(const QString &typed, bool compact) const;
    static QString normalizeTypedTime(const QString &typed, bool compact);
    // A time as it is stored, "HHmm", as QTime::fromString reads it with that format; an empty or
    // four-digit text is read without Qt's parser, which asks for the time zone several times.
    static QTime storedTime(const QString &text);

    // Evaluates a calculation formula whose field references the caller has replaced by
    // values: numbers, dates and "HH:mm" times joined by + - * / and grouped by parentheses.
    // A date written in the configured format is one operand, whatever its separator.
    // Empty when nothing could be computed; a reported error sets *error and appends its
    // translated message, followed by context, to *errors. Safe on any thread.
    QString calculate(const QString &formula, bool *error, QStringList *errors,
                      const QString &context) const;
    // One expression without parentheses, the part of calculate() that does the arithmetic.
    QString calculateFlat(const QString &expression, bool *error, QStringList *errors,
                          const QString &context) const;

    // The period between the two dates of "first - second" in words of the language, by the
    // period format (Enums::PeriodFormat); negativeText when the first date is the earlier,
    // empty when a date does not read. Errors are reported as by calculate().
    QString calculatePeriod(const QString &language, const QString &expression, int periodFormat,
                            const QString &negativeText, bool *error, QStringList *errors,
                            const QString &context) const;

    // Lower-case suffixes of every picture format the image reader supports; built once.
    QStringList imageFormats();
    // Pictures are read only as large as they are shown, and none whose decoded pixels (4 bytes
    // each) would take more than MaxPictureBytes: 256 MiB, a picture of 8192 x 8192.
    static const qint64 MaxPictureBytes = 256LL * 1024 * 1024;
    enum class Picture { Read, TooLarge, Unreadable };
    // Reads the reader's picture scaled to fit the box (an invalid box: at its own size), decoded
    // at that size where its format can (the reader gets the scaled size): a large picture is
    // never decoded whole. TooLarge, with nothing decoded, when its header gives a size over
    // the limit; Unreadable when it is no picture or tells no size. *size gets the picture's own
    // size when the header gives one.
    static Picture readPicture(QImageReader *reader, const QSize &box, QImage *image, QSize *size = nullptr);
    // The same for the picture file at path; Unreadable for what is no regular file.
    static Picture readPicture(const QString &path, const QSize &box, QImage *image, QSize *size = nullptr);
    // The icon of a picture file (or resource) for display at most side x side pixels; a null
    // icon when it is too large or no picture.
    static QIcon pictureIcon(const QString &path, int side = 32);
    // A thumbnail of at most 94 x 94 pixels: a small picture is copied unchanged (the copy
    // fails onto an existing file), a larger one decoded at the thumbnail's size and written in
    // the given format at quality 100. TooLarge (nothing written) for a picture over the limit;
    // Unreadable when the source is no picture or nothing was written.
    // The side of the square a thumbnail fits in.
    static constexpr int ThumbnailSide = 94;
    static Picture makeThumbnail(const QString &source, const QString &target, const QByteArray &format);
    // The icon of a file type by its suffix (without the dot), from the MIME database and
    // the icon theme; asked once per suffix, a null icon when there is none.
    QIcon fileTypeIcon(const QString &suffix);
    static QIcon iconFromMimeDatabase(const QString &suffix);

    // Sets the access and modification times of the file at the 8-bit path.
    static bool SetFileTime(const QByteArray &path, const QDateTime &time);
    // <r> with one element per key holding its value, in the map's order.
    static QString hashToXml(const QMap<QString, QString> &values);
    // By the lower-case form; of entries equal but for case the later one comes first.
    static void sortCaseInsensitive(QStringList &list);
    // Removes the folder with everything in it; symbolic links are removed as links, never
    // followed, also when the folder itself is one. Modes change only where an entry must go:
    // a folder lacking its owner's write bit gets that bit. True when the folder itself is gone.
    static bool removeDirRecursive(const QDir &folder);
    // Moves the folder (or the link standing in its place) to the user's trash, the desktop's
    // trash layout in the user's data folder, whose folders are made, the user's alone, where
    // they are missing. True only when it lies in the user's trash afterwards; false, with the
    // folder where it was, when it cannot be moved there.
    static bool moveToRecycleBin(const QDir &folder);
    // The user's documents folder, the home folder where the desktop names none.
    static QString documentsFolder();
    // Whether the disk holding the folder (or its nearest existing parent) has less room left
    // than a document or a base's pages need: under 16 MiB.
    static bool diskFull(const QString &folder);
    // Whether a file can be made in the folder (tried, and removed again).
    static bool canWriteIn(const QString &folder);
    // The translated "There is not enough space on the disk at <folder>.".
    static QString diskFullText(const QString &folder);
    // The translated "The project folder <folder> cannot be written.".
    static QString folderUnwritableText(const QString &folder);
    // Why a file in the folder could not be written, for the user, from the system's error
    // number: a full disk, a folder that cannot be written, or the system's own words; empty
    // for 0.
    static QString writeFailureText(const QString &folder, int systemError);

    // The project description held in attributes of the structure's root element.
    static projectInfo readProjectInfo(const QDomNode &node);
    static void writeProjectInfo(QDomElement &element, const projectInfo &info);

    // The cipher of the texts built into the program, with the program's key.
    SimpleCrypt &textCipher() { return m_cipher; }

    // The configured format a locale gives: its short date format read by dateFormatFromShortFormat,
    // "dd.MM.yyyy" for the C locale.
    static QString dateFormatOfLocale(const QLocale &locale);
    // The configured format and separator that a system short date format gives.
    static QString dateFormatFromShortFormat(const QString &shortFormat);
    static QString separatorOfFormat(const QString &format);

private:
    // calculateFlat on a formula whose dates are marked (see the source); dates come back marked.
    static QString evaluateFlat(const QString &expression, const QString &format, bool *error, QStringList *errors,
                                const QString &context);

    mutable QMutex m_dateLock;
    QString m_dateFormat;
    QString m_dateSeparator;

    QStringList m_imageFormats;
    QHash<QString, QIcon> m_iconCache;

    SimpleCrypt m_cipher;

    Q_DISABLE_COPY(usefulFunctions)
};
