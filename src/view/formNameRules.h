#pragma once

#include <QString>
#include <QStringList>

class QLineEdit;

// The name rules of the form editors: the characters a form's name and prefix take, the check of
// the full name (prefix followed directly by name) against the full names of every object and
// form while the user types and when the form is saved, and the width of the prefix box, which
// follows its text. A refused name marks the name box, never the prefix box.
class formNameRules
{
public:
    // Forms take the name and prefix rules of objects and forms; the parts of a result form
    // (result fields, post-calculations) are named among its operands: their names keep out only
    // the characters of formulas and conditions, their prefixes anything.
    enum Kind { FormName, PartName };

    // Gives the boxes their validators; taken holds the full names the name may not take.
    formNameRules(QLineEdit *name, QLineEdit *prefix, const QStringList &taken, Kind kind = FormName);

    // A stored form is loaded: the boxes show its name (all selected) and prefix, its own full
    // name leaves the taken names once, and the full name it had may be saved again.
    void setLoaded(const QString &name, const QString &prefix);
    // The live checks of textEdited of the name and of the prefix box.
    void nameEdited(const QString &name);
    void prefixEdited(const QString &prefix);
    // The check that opens every save: a trimmed name that is not empty and, when the full name
    // changed, one not taken (for a form also one that can name a template folder). A refused
    // name is marked and takes the focus.
    bool saveCheck();

    QString name() const;
    QString prefix() const;
    const QStringList &taken() const { return m_taken; }

    // textChanged of a prefix box: as wide as its text ("z" when empty) plus 12 pixels.
    static void fitPrefix(QLineEdit *prefix);
    // Whether a full name is refused while typing: empty, "." or "..", or taken.
    static bool refused(const QString &fullName, const QStringList &taken);

private:
    void mark(const QString &fullName);
    bool isRefused(const QString &fullName) const;

    QLineEdit *m_name;
    QLineEdit *m_prefix;
    QStringList m_taken;
    Kind m_kind;
    bool m_loaded = false;
    QString m_loadedFullName;
};
