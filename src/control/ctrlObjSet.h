#pragma once

#include <QString>
#include <QWidget>

class QPushButton;

// The editor of an object link: the chosen record's text on a wide button and a clear button.
// It never looks records up: a press of the wide button is only told (Click), the owner opens
// its picker and writes the chosen record back (recordId and setText). The focus given to the
// editor goes to the wide button; neither button takes Return from a dialog's default button.
class ctrlObjSet : public QWidget
{
    Q_OBJECT
public:
    ctrlObjSet(QWidget *parent, int fieldId);

    // The owner's number for the field (the filter pane's field id, the record dialog's control
    // number); told by Clear(int).
    int fieldId;
    // The chosen record; -1 none. Read and written by the owner.
    int recordId = -1;

    QString text() const { return m_text; }
    // Shows the text; the clear button is enabled exactly when it is not empty. The record id
    // stays as it is.
    void setText(const QString &text);

signals:
    void Click();
    void Clear(int fieldId);

public slots:
    // Back to the empty state (no text, record -1), then Clear(int).
    void Clear();

private:
    QString m_text;
    QPushButton *m_button;
    QPushButton *m_clean;
};
