#pragma once

#include "host/WindowHost.h"

#include <QString>
#include <QWidget>

class QComboBox;
class QSpinBox;
class Ui_propFormResult;
class omFormRes;
class omFormResField;
class sdiObjects;
struct omNumberConditions;

// The properties pane of the result-form editor: one page per field kind, showing whether the
// selected form field is a list column, how it takes part in the filter (with its initial value
// or conditions), its column total and where an Object field goes to. Every change is written at
// once into the field of the editor's working form. A Link-to-field field shows the page of the
// field it wraps.
class propFormResult : public QWidget
{
    Q_OBJECT
public:
    propFormResult(QWidget *parent, sdiObjects *designer, omFormRes *form);
    ~propFormResult() override;

    void SetField(omFormResField *field);
    void ShowEmptyPage();

private slots:
    void fieldSetInList();
    void fieldSetHidden();
    void fieldSetNoFilter();
    void fieldSetVisibleFilter();
    void fieldSetHiddenFilter();
    void objFilterTypeChanged();
    void numberFilterTypeChanged();
    void calcFilterTypeChanged();
    void numberTotalChanged();
    void calcTotalChanged();
    void numberCondFirstChanged(int index);
    void numberCondSecondChanged(int index);
    void numberCondValue1Changed(int value);
    void numberCondValue2Changed(int value);
    void calcCondFirstChanged(int index);
    void calcCondSecondChanged(int index);
    void calcCondValue1Changed(int value);
    void calcCondValue2Changed(int value);
    void radioFilterInitialEdited(const QString &text);
    void combiFilterInitialEdited(const QString &text);
    void objGotoChanged(int index);
    void objFilterInitialValueEdited(const QString &text);
    void objFilterInitialFieldEdited(const QString &text);

private:
    void TranslateTexts();
    void MakeConnections();
    void ShowStringPage();
    void ShowNumberPage();
    void ShowDatePage();
    void ShowRadioPage();
    void ShowCombiPage();
    void ShowCalcPage();
    void ShowObjLinkPage();
    void ShowFieldLinkPage();
    // The page made current with its in-list and filter radios set from the field.
    void showCommon(QWidget *page, const QString &word);
    // The Number or Calculation page's total and conditions.
    void showTotalAndConditions(const QString &word, int totalMode);
    void filterTypeChanged(const QString &word);
    void enableInitialEdits(bool enabled);
    void conditionChanged(QComboBox *box, QSpinBox *spin, bool first);
    void conditionValueChanged(QSpinBox *spin, int value, bool first);
    omNumberConditions *conditions() const;
    int *totalMode() const;
    template <class T> T *current() const;

    Ui_propFormResult *ui;
    sdiObjects *m_designer;
    WindowHost m_host;
    omFormRes *m_form;
    omFormResField *m_field = nullptr;
    // Set while a page is filled: the boxes' index and value changes write nothing then.
    bool m_filling = false;
};
