#pragma once

#include "host/WindowHost.h"

#include <QMultiMap>
#include <QString>
#include <QWidget>

class QComboBox;
class QSpinBox;
class StructureOwner;
class Ui_propFormLink;
class omFormLink;
class omFormLinkField;
class omObject;
struct omNumberConditions;

// The properties pane of the link-form editor: one page per field kind, showing the settings of
// the form field selected in the editor's list and writing every change into that field of the
// editor's working form at once. A Link-to-field field shows the page of the field it wraps.
class propFormLink : public QWidget
{
    Q_OBJECT
public:
    // The objects whose Number and Calculation fields a Number field may sum, by the text the
    // sum-object box shows.
    using CalcObjects = QMultiMap<QString, const omObject *>;

    propFormLink(QWidget *parent, const WindowHost &window, omFormLink *form);
    ~propFormLink() override;

    void SetField(omFormLinkField *field);
    void ShowEmptyPage();
    void SetCalcObjects(const CalcObjects &objects);

private slots:
    void fieldSetInList();
    void fieldSetHidden();
    void fieldSetNoFilter();
    void fieldSetVisibleFilter();
    void fieldSetHiddenFilter();
    void numberFilterTypeChanged();
    void calcFilterTypeChanged();
    void dateFilterTypeChanged();
    void objFilterTypeChanged();
    void stringInitialEdited(const QString &text);
    void radioFilterInitialEdited(const QString &text);
    void combiFilterInitialEdited(const QString &text);
    void objInitialValueEdited(const QString &text);
    void objInitialFieldEdited(const QString &text);
    void objFilterInitialValueEdited(const QString &text);
    void objFilterInitialFieldEdited(const QString &text);
    void objGotoChanged(int index);
    void numberSumObjectChanged(int index);
    void numberSumFieldChanged(int index);
    void numberIsTotalChanged();
    void calcIsTotalChanged();
    void numberCondFirstChanged(int index);
    void numberCondSecondChanged(int index);
    void numberCondValue1Changed(int value);
    void numberCondValue2Changed(int value);
    void calcCondFirstChanged(int index);
    void calcCondSecondChanged(int index);
    void calcCondValue1Changed(int value);
    void calcCondValue2Changed(int value);
    void dateInitialLowerChanged();
    void dateInitialUpperChanged();
    void dateFilterDayMonthChanged();
    void dateFilterDayInitialChanged();
    void dateFilterMonthInitialChanged();

private:
    void TranslateUi();
    void MakeConnections();
    void FillCalcObjects();
    void ShowFieldLinkPage();
    void ShowStringPage();
    void ShowNumberPage();
    void ShowDatePage();
    void ShowRadioPage();
    void ShowCombiPage();
    void ShowObjectPage();
    void ShowCompositePage();
    void ShowCalcPage();
    // The two radio groups every page starts with.
    void showCommon(QWidget *page, const QString &kindWord);
    // The condition rows of Number and Calculation: widgets enabled by the filter mode and each
    // value box by its operator; the stored conditions shown under the loading flag.
    void showConditions(const QString &kindWord);
    void conditionChanged(QComboBox *box, QSpinBox *spin, bool first);
    void conditionValueChanged(QSpinBox *spin, int value, bool first);
    omNumberConditions *conditions() const;
    void dateBoundChanged(bool lower);
    void showDateBound(bool lower);
    const omObject *calcObjectById(int id) const;
    template <class T> T *current() const;

    Ui_propFormLink *ui;
    WindowHost m_host;
    StructureOwner *m_structure;
    omFormLink *m_form;
    omFormLinkField *m_field = nullptr;
    CalcObjects m_calcObjects;
    bool m_loading = false;
};
