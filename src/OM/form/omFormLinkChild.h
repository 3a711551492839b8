#pragma once

#include <QObject>
#include <QString>

class omXmlElement;

// A child object of a link form, shown as a list on a tab of its own.
class omFormLinkChild : public QObject
{
public:
    omFormLinkChild();
    omFormLinkChild(const omFormLinkChild &other);

    // The tab title; unique within the form.
    QString name;
    // 0 stands for the system object: all objects and forms (equal relation only).
    int childObjectId = -1;
    // Enums::ChildRelation: 1 subordinate, 2 equal.
    int relation = -1;
    // The child's records may be created, edited and deleted from the form.
    bool manageRecords = false;
    // A form of the child object, or the child object, to go to; -1 none.
    int gotoId = -1;

    void Load(const omXmlElement &element);
    QString serialize() const;
};
