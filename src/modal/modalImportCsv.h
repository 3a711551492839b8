#pragma once

#include "data/CsvImport.h"
#include "host/WindowHost.h"
#include "widgets/sizeSavingDialog.h"

#include <QByteArray>
#include <QString>

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;
class omObject;

// "Data import": a CSV file of an object's records decoded in the chosen encoding, its columns
// mapped to the object's importable fields by caption, and up to 100 records previewed (a row
// "..." says there are more). Values that do not read as dates, times or numbers, and line breaks
// in one-line fields, are marked; a record
// that cannot be read (values that do not fit the header, a quotation mark never closed, a zero
// character, a value holding the separator) ends the preview with its message and leaves Import
// disabled, and so do bytes the chosen encoding cannot read (the message names their line and
// the encodings that read the file). Import turns the file into the import text, asks first when
// values do not fit their fields (saying how many of each), and hands the text on through Import;
// the dialog is gone by then.
// A record that cannot be read past the preview is told then, and nothing is imported.
class modalImportCsv : public sizeSavingDialog
{
    Q_OBJECT
public:
    modalImportCsv(QWidget *parent, const WindowHost &host, omObject *object);

    // The file's bytes: the encodings of the interface language are offered, UTF-8 first.
    void init(const QByteArray &bytes);

    // The encodings offered for an interface language ("Lg").
    static QStringList encodingsFor(const QString &language);

    QString codecName() const { return m_codecName; }

    // What becomes of a value that does not fit its field, as the preview says it.
    static QString problemText(CsvImport::Problem problem);
    // The question asked before values that do not fit their fields are imported.
    static QString problemsQuestion(const CsvImport::Problems &problems);

signals:
    void Import(int objectId, QByteArray text);

private slots:
    void encodingChanged();
    void importClicked();

private:
    void buildForm();
    void applyCodec();
    // Fills the preview; the message of a record that cannot be read, or an empty text.
    QString loadTable();

    WindowHost m_host;
    omObject *m_object;
    CsvImport m_reader;
    QByteArray m_bytes;
    QString m_codecName;
    QString m_decodedText;

    QComboBox *m_encoding = nullptr;
    QRadioButton *m_skip = nullptr;
    QRadioButton *m_replace = nullptr;
    QRadioButton *m_dontCheck = nullptr;
    QLineEdit *m_heightProbe = nullptr;
    QTableWidget *m_preview = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
};
