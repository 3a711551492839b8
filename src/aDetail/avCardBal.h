#pragma once

#include "host/WindowHost.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QWidget>

class QTableWidget;
class QToolButton;
class omField;
class omFormBal;
class omFormBalObj;
class omObject;

// The balance card of a balance form: for the record selected in the form's list, one row per
// record of the form's source objects that refers to it, in date order, with the operation (the
// source's name), the date, the income or expense it brings, the running balance and the form's
// extra columns. The view asks for the card ("C") with the columns balanceColumns gives and hands
// the answer to FillData; the card orders the rows and sums the balance itself.
class avCardBal : public QWidget
{
    Q_OBJECT
public:
    avCardBal(const WindowHost &host, omFormBal *form, omObject *object);

    // What the card reads of one source object, as both the request and the card take it: the
    // money field (income, else expense; -1 none or when the form hides the money columns) and,
    // per extra column of the form, the mapped field (-1 none). A field the source's object does
    // not have counts as none.
    struct SourceColumns
    {
        omObject *object = nullptr;
        const omField *link = nullptr;
        const omField *date = nullptr;
        const omField *money = nullptr;
        bool income = false;
        QList<const omField *> extras;
    };
    // False when the source's object, its link field or its date field is gone: such a source is
    // left out of the card.
    static bool sourceColumns(const WindowHost &host, const omFormBal *form, const omFormBalObj *source,
                              SourceColumns *columns);

    // A "C" answer: "C||;" and the entries, each the source id and its records
    // "id||.date||.values..." joined by "||,".
    void FillData(const QString &answer);
    void clearCard();
    void setDocumentsButtonVisible(bool visible);
    // The header texts, then each row's texts, as shown.
    QList<QStringList> getTableData() const;
    void ProcessTemplatesList(const QByteArray &answer);
    QStringList availableTemplates;

    QTableWidget *table() const { return m_table; }
    int decimals() const { return m_decimals; }
    QToolButton *documentsButton() const { return m_documents; }

signals:
    // A template chosen in the Documents dialog, by its file name.
    void ExportToOffice(QString templateName);

private slots:
    void btnDocumentsClicked();

private:
    WindowHost m_host;
    omFormBal *m_form;
    omObject *m_object;
    int m_decimals = 0;
    int m_columnCount = 0;
    QTableWidget *m_table = nullptr;
    QToolButton *m_documents = nullptr;
    QWidget *m_heightProbe = nullptr;
};
