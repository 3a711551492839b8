#pragma once

#include "classes/Settings.h"
#include "host/WindowHost.h"
#include "widgets/sizeSavingDialog.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QPoint>
#include <QString>
#include <QStringList>

class QComboBox;
class QFontComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QWidget;

// The program's options: interface language (from the next start), font and size (previewed on the
// dialog, applied to the whole program on Save), the map services of map links and the date format
// (in force at once, taken back by Cancel). Every choice but the date format goes into a working
// copy of the main window's settings, which Save copies back and writes to the application ini.
// The proxy page is built and kept in step but not shown; its values pass through unchanged.
class modalOptions : public sizeSavingDialog
{
    Q_OBJECT
public:
    modalOptions(const WindowHost &host, Settings *settings);

    // Cancel, Escape and the close button: the live settings stay, and so does the date format.
    void reject() override;

private slots:
    void languageChanged(int index);
    void fontChanged(const QString &family);
    void fontSizeChanged(int size);
    void btnMapClicked();
    void openMapMenu(const QPoint &point = QPoint());
    void setMapCombination(const QStringList &names);
    void dateFormatChanged();
    void proxyTypeChanged();
    void proxySettingsChanged();
    void saveAndExit();

private:
    void buildForm();
    void fillLists();
    void loadValues();
    void translateTexts();
    void connectSignals();
    void applyFontPreview();

    WindowHost m_host;
    Settings *m_settings;
    Settings m_copy;
    QString m_dateFormatAtStart;

    QList<int> m_mapOrder;
    QMap<int, QString> m_mapNames;
    QHash<int, QString> m_mapIcons;
    QList<int> m_mapChecked;

    QTabWidget *m_tabs = nullptr;
    QWidget *m_generalPage = nullptr;
    QWidget *m_proxyPage = nullptr;
    QComboBox *m_language = nullptr;
    QFontComboBox *m_font = nullptr;
    QSpinBox *m_fontSize = nullptr;
    QLineEdit *m_maps = nullptr;
    QPushButton *m_mapButton = nullptr;
    QComboBox *m_dateFormat = nullptr;
    QComboBox *m_proxyType = nullptr;
    QLineEdit *m_proxyHost = nullptr;
    QSpinBox *m_proxyPort = nullptr;
    QLineEdit *m_proxyLogin = nullptr;
    QLineEdit *m_proxyPassword = nullptr;
    QList<QWidget *> m_proxyFields;
    QList<QLabel *> m_labels;
    QPushButton *m_save = nullptr;
    QPushButton *m_cancel = nullptr;
};
