#pragma once

#include "classes/Enums.h"

#include <QByteArray>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class filterTagsList;

namespace Ui {
class ctrlFilterStringTags;
}

// The filter of a Tags field: a line of tags separated by commas and a button that opens the
// list of the tags the field holds. The list is asked for with the tags request given at
// construction, through RequestData, which the owner carries to the request hub; the owner
// hands the answer back with setTagList.
class ctrlFilterStringTags : public QWidget
{
    Q_OBJECT
public:
    ctrlFilterStringTags(QWidget *parent, const QString &iniPath, const QString &title,
                         const QByteArray &tagsRequest);
    ~ctrlFilterStringTags() override;

    // The answer's text after the reply key: tags joined by "||:".
    void setTagList(const QString &answer);
    // The tags of the line, each trimmed and fit to travel, joined by ",".
    QString value() const;
    void clear();

    // The tags of a typed line: split at ",", empty pieces dropped, each trimmed and cleaned of
    // what cannot travel in a request; a piece of blanks stays as an empty tag.
    static QStringList tagsOfLine(const QString &line);

signals:
    void RequestData(Enums::RCode code, QByteArray payload);
    void ApplyFilter(QStringList tags);

public slots:
    void openTagsList();
    void setCheckedTags(const QStringList &tags);

private:
    Ui::ctrlFilterStringTags *ui;
    QByteArray m_tagsRequest;
    // Made with the control's parent window as its parent; deleted with the control.
    QPointer<filterTagsList> m_list;
};
