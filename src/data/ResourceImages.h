#pragma once

#include <QFileInfoList>
#include <QString>

// The images of a project: the pictures (png, jpg, jpeg, any letter case) in its folder
// "_resource", known by their name without the last suffix. The resources page lists, adds,
// renames and removes them through this class; it asks the user and this class touches the
// disk. No operation writes outside the folder, and none loses an image it fails to replace.
class ResourceImages
{
public:
    // The largest picture that is added, in bytes.
    static constexpr qint64 MaxSize = 65536;

    // folder: the project folder; the images lie in its "_resource".
    explicit ResourceImages(const QString &projectFolder);

    QString folder() const { return m_folder; }
    // Makes the project folder and "_resource" when they are missing; false when it cannot.
    bool ensureFolder() const;
    // The pictures, sorted by file name ignoring letter case; folders and hidden files left out.
    QFileInfoList images() const;
    // The file name of the picture whose name is name; empty when there is none. The pictures
    // the program makes ("yes" and "no") are found by their name in any language of the
    // program, whichever language named the picture.
    QString find(const QString &name) const;
    // Makes the folder and, when the project has no picture of that meaning under any of its
    // names, the pictures "yes" and "no", named in the interface language: opening a project in
    // another interface language writes nothing. False when the folder cannot be made.
    bool addProgramPictures() const;

    enum class Check {
        Ready,     // may be copied in
        TooLarge,  // larger than MaxSize
        Taken,     // a file of that name is there; adding replaces it
        Itself,    // the source is that very file: nothing to copy
        Unreadable // no such file, or not a file
    };
    // What adding the source would do; *target gets the path it would take.
    Check check(const QString &source, QString *target = nullptr) const;
    // Copies the source in under its own file name; a file of that name is replaced only once the
    // copy is complete, so a failure leaves it as it was. The copy is made writable. The source
    // being the target itself is left as it is (true). False when the copy fails.
    bool add(const QString &source) const;

    // Whether a new image name is one plain name: not empty, no path separator, not "." or "..",
    // no character a file name cannot hold.
    static bool isPlainName(const QString &name);
    // Gives the image at path (a file of the folder) the new name, keeping its last suffix; an
    // existing file of that name is never replaced. The new path, or empty when it fails.
    QString rename(const QString &path, const QString &newName) const;
    // Removes the image at path (a file of the folder), made writable first; true when it is gone.
    bool remove(const QString &path) const;

private:
    // Whether path is a file directly in the folder.
    bool isImageOfFolder(const QString &path) const;

    QString m_folder;
};
