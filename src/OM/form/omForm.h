#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class omXmlElement;

// A named view built on one object: the base of the link, result and balance forms. Forms are
// made without a Qt parent; the structure owner owns them.
class omForm : public QObject
{
    Q_OBJECT
public:
    omForm();
    // An id of -1 becomes 1.
    omForm(int id, const QString &name, int objectId);
    omForm(const omForm &other);
    omForm &operator=(const omForm &other);
    ~omForm() override;

    // Enums::FormType; -1 in the base.
    int formType = -1;
    int id = 1;
    QString name;
    int objectId = -1;
    QString prefix;
    // The tool-bar group whose button holds the form's button; empty: a button of its own.
    QString group;
    bool hideRecordCount = false;
    // What Load found damaged and passed over.
    QStringList loadProblems;

    // Reads the form's own part of its element FR (the structure owner reads t, id, n and oid).
    virtual void Load(const omXmlElement &element);
    // The whole element FR.
    virtual QString Serialize();
    // A deep copy of the form's own class.
    virtual omForm *clone() const;

    QString fullName() const;

    // A new link, result or balance form for the types 1, 2, 3, owned by the caller; null for any
    // other type.
    static omForm *createForm(int formType, int id, const QString &name, int objectId);

protected:
    // `<FR t="…" id="…" n="…" oid="…" ` with pr, g and hrc, each attribute ending in one blank.
    QString startTag() const;
    // pr, g and hrc.
    void loadCommon(const omXmlElement &element);
    void addProblem(const QString &text);
    // The diagnostic and the load problem of a form element without its FF.
    void reportMissingFieldList();
};
