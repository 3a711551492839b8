#pragma once

#include "ctrlLineButton.h"

#include <QString>

// What the folder and file path controls share: a line with the path, which is the field's
// value, and a browse button that opens the folder or file chooser. A chosen path inside the
// program's base folder is written relative to it, as ".." followed by "/" and the rest, so a
// project keeps working when the program's folder moves; any other path stays absolute.
// Older values may use "\" as separator; it is read as "/".
class ctrlPathSet : public ctrlLineButton
{
    Q_OBJECT
public:
    int fieldId() const { return m_fieldId; }
    // The line's text without blanks around it.
    QString path() const;
    // Shows the text as it is, without telling anything.
    void setPath(const QString &path);

    // Where a chooser opens for a stored text, and how a chosen path is stored, against the
    // program folder.
    static QString startLocation(const QString &text, const QString &programFolder);
    static QString storedPath(const QString &chosen, const QString &programFolder);

protected:
    ctrlPathSet(QWidget *parent, int fieldId, const QString &path, const QString &editName,
                const QString &buttonName);

    // Opens the chooser at the line's path; true when a path was chosen and shown.
    bool browse(bool folder);

private:
    int m_fieldId;
};
