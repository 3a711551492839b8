/*
 * Edits the program settings on a working copy. The constructor builds the widgets, fills the
 * lists and loads the values before it connects any signal; after that the slots write changes
 * into m_copy, and saveAndExit copies it back to the shared settings, saves them and applies them.
 * The date format takes another path: it goes straight to usefulFunctions::instance, and reject
 * puts the starting format back. The proxy page is built and loaded like the other one but is
 * taken out of the tabs.
 */
#include "modalOptions.h"

#include "classes/Translator.h"
#include "classes/textUtils.h"
#include "classes/usefulFunctions.h"
#include "control/ctrlPopupCombiEx.h"
#include "host/ProjectContext.h"
#include "host/UserMessages.h"
#include "host/WindowHost.h"
#include "dialogParts.h"

#include <QApplication>
#include <QComboBox>
#include <QFontComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkProxy>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The code is stored as the item's data and matched against the saved language; the icon is a
// resource path.
struct Language
{
    const char *code;
    const char *icon;
};

// The languages in the order the box lists them.
const Language languages[] = {
    {"ru", ":/lang/img/lang/ru.png"}, {"by", ":/lang/img/lang/by.png"}, {"ua", ":/lang/img/lang/ua.png"},
    {"kz", ":/lang/img/lang/kz.png"}, {"lt", ":/lang/img/lang/lt.png"}, {"pl", ":/lang/img/lang/pl.png"},
    {"en", ":/lang/img/lang/gb.png"},
};

// The label is created without text. The caller must add it to m_labels, through which
// translateTexts fills it.
QLabel *addRow(QGridLayout *grid, int row, const QString &name, QWidget *control)
{
    auto label = new QLabel(grid->parentWidget());
    label->setObjectName(name);
    grid->addWidget(label, row, 0);
    grid->addWidget(control, row, 1);
    return label;
}

} // namespace

// The order matters: loadValues searches the lists that fillLists has filled and reads m_copy.
// Were the signals connected earlier, loading a saved language would already show the restart
// message.
modalOptions::modalOptions(const WindowHost &host, Settings *settings)
    : sizeSavingDialog(host.window)
    , m_host(host)
    , m_settings(settings)
    , m_dateFormatAtStart(usefulFunctions::instance ? usefulFunctions::instance->dateFormat() : QString())
{
    buildForm();
    // The dialog deletes itself when closed, so it has to be created with new.
    setAttribute(Qt::WA_DeleteOnClose);
    restoreSize(ProjectContext::appIniPath(), false, false);
    m_copy.copyFrom(*m_settings);
    fillLists();
    // removeTab takes the page out of view without deleting it, so loadValues and the slots can
    // still use its widgets.
    m_tabs->removeTab(m_tabs->indexOf(m_proxyPage));
    loadValues();
    translateTexts();
    connectSignals();
}

// Creates the widgets and their layout; most texts are left to translateTexts and the list entries
// to fillLists.
void modalOptions::buildForm()
{
    setObjectName(QStringLiteral("modalOptions"));
    setWindowModality(Qt::WindowModal);
    resize(300, 203);
    auto frame = new QVBoxLayout(this);
    frame->setObjectName(QStringLiteral("verticalLayout"));
    frame->setSpacing(0);
    frame->setContentsMargins(0, 0, 0, 0);

    auto center = new QWidget(this);
    center->setObjectName(QStringLiteral("modalCenter"));
    auto centerLayout = new QVBoxLayout(center);
    m_tabs = new QTabWidget(center);
    m_tabs->setObjectName(QStringLiteral("tabWidget"));
    centerLayout->addWidget(m_tabs);
    frame->addWidget(center, 1);

    m_generalPage = new QWidget(m_tabs);
    m_generalPage->setObjectName(QStringLiteral("tab_General"));
    auto general = new QGridLayout(m_generalPage);
    general->setObjectName(QStringLiteral("gridLayout"));
    m_language = new QComboBox(m_generalPage);
    m_language->setObjectName(QStringLiteral("boxLanguage"));
    m_language->setIconSize(QSize(18, 12));
    m_font = new QFontComboBox(m_generalPage);
    m_font->setObjectName(QStringLiteral("boxFontName"));
    m_font->setEditable(false);
    m_font->setMaxVisibleItems(30);
    // Limits the list to fonts that can write Cyrillic, so a saved family may be absent from it;
    // loadValues allows for that.
    m_font->setWritingSystem(QFontDatabase::Cyrillic);
    m_font->setCurrentFont(QFont(QStringLiteral("Tahoma")));

    auto sizeRow = new QWidget(m_generalPage);
    sizeRow->setObjectName(QStringLiteral("widget_2"));
    auto sizeLayout = new QHBoxLayout(sizeRow);
    sizeLayout->setContentsMargins(0, 0, 0, 0);
    m_fontSize = new QSpinBox(sizeRow);
    m_fontSize->setObjectName(QStringLiteral("boxFontSize"));
    m_fontSize->setButtonSymbols(QAbstractSpinBox::NoButtons);
    m_fontSize->setRange(6, 16);
    m_fontSize->setValue(10);
    auto points = new QLabel(sizeRow);
    points->setObjectName(QStringLiteral("labelFontPoints"));
    sizeLayout->addWidget(m_fontSize);
    sizeLayout->addWidget(points, 1);

    auto mapRow = new QWidget(m_generalPage);
    auto mapLayout = new QHBoxLayout(mapRow);
    mapLayout->setContentsMargins(0, 0, 0, 0);
    mapLayout->setSpacing(2);
    m_maps = new QLineEdit(mapRow);
    m_maps->setObjectName(QStringLiteral("editMaps"));
    // The text only shows the chosen services; they are changed through the popup of the button
    // beside it.
    m_maps->setReadOnly(true);
    m_mapButton = new QPushButton(mapRow);
    m_mapButton->setObjectName(QStringLiteral("goto_Map"));
    m_mapButton->setFixedSize(24, 22);
    mapLayout->addWidget(m_maps, 1);
    mapLayout->addWidget(m_mapButton);

    m_dateFormat = new QComboBox(m_generalPage);
    m_dateFormat->setObjectName(QStringLiteral("boxDateFormat"));
    m_dateFormat->setSizeAdjustPolicy(QComboBox::AdjustToContents);

    // translateTexts assigns texts by position, so the order of m_labels is fixed: the points
    // label comes fourth, right after the font size label, and the proxy labels follow the general
    // ones.
    m_labels << addRow(general, 0, QStringLiteral("labelLang"), m_language)
             << addRow(general, 1, QStringLiteral("labelFont"), m_font)
             << addRow(general, 2, QStringLiteral("labelFontSize"), sizeRow) << points
             << addRow(general, 3, QStringLiteral("labelMaps"), mapRow)
             << addRow(general, 4, QStringLiteral("labelDateFormat"), m_dateFormat);
    general->setColumnStretch(1, 1);
    // The empty row 5 takes up spare height and keeps the rows above it together at the top.
    general->setRowStretch(5, 1);
    m_tabs->addTab(m_generalPage, QString());

    m_proxyPage = new QWidget(m_tabs);
    m_proxyPage->setObjectName(QStringLiteral("tab_Proxy"));
    auto proxy = new QGridLayout(m_proxyPage);
    m_proxyType = new QComboBox(m_proxyPage);
    m_proxyType->setObjectName(QStringLiteral("boxProxyType"));
    m_proxyHost = new QLineEdit(m_proxyPage);
    m_proxyHost->setObjectName(QStringLiteral("editProxyHost"));
    m_proxyPort = new QSpinBox(m_proxyPage);
    m_proxyPort->setObjectName(QStringLiteral("spinProxyPort"));
    m_proxyPort->setButtonSymbols(QAbstractSpinBox::NoButtons);
    // The range is that of a 16-bit number, so the cast in proxySettingsChanged loses nothing.
    m_proxyPort->setRange(0, 65535);
    m_proxyLogin = new QLineEdit(m_proxyPage);
    m_proxyLogin->setObjectName(QStringLiteral("editProxyLogin"));
    m_proxyPassword = new QLineEdit(m_proxyPage);
    m_proxyPassword->setObjectName(QStringLiteral("editProxyPass"));
    m_proxyPassword->setEchoMode(QLineEdit::Password);
    // The type box and its label stay out of m_proxyFields: they must remain enabled when "no" is
    // chosen, or the user could not switch the proxy on again.
    m_labels << addRow(proxy, 0, QStringLiteral("labelProxyType"), m_proxyType);
    const QList<QPair<QString, QWidget *>> fields{{QStringLiteral("labelProxyHost"), m_proxyHost},
                                                  {QStringLiteral("labelProxyPort"), m_proxyPort},
                                                  {QStringLiteral("labelProxyLogin"), m_proxyLogin},
                                                  {QStringLiteral("labelProxyPass"), m_proxyPassword}};
    // Row 0 of the grid holds the type, so these fields go one lower: index 2, the login, lands in
    // row 3.
    for (int row = 0; row < fields.size(); ++row) {
        QLabel *label = addRow(proxy, row + 1, fields.at(row).first, fields.at(row).second);
        m_labels << label;
        m_proxyFields << label << fields.at(row).second;
    }
    proxy->setRowStretch(5, 1);
    m_tabs->addTab(m_proxyPage, trc(QStringLiteral("Proxy")));

    frame->addWidget(makeCentredBottom(this, QStringLiteral("horizontalLayout"), 4, QStringLiteral("ctrl_Save"),
                                       QStringLiteral("Save"), &m_save));
    m_save->setDefault(true);
    m_save->setShortcut(QKeySequence::Save);
    // The bottom bar hands back only the Save button, so Cancel is found by its object name, which
    // works only once the bar exists.
    m_cancel = findChild<QPushButton *>(QStringLiteral("ctrl_Cancel"));

    // Each call places its second widget right after its first, so the pairs form one chain and
    // must stay in this sequence.
    setTabOrder(m_tabs, m_language);
    setTabOrder(m_language, m_font);
    setTabOrder(m_font, m_fontSize);
    setTabOrder(m_fontSize, m_maps);
    setTabOrder(m_maps, m_mapButton);
    setTabOrder(m_mapButton, m_dateFormat);
    setTabOrder(m_dateFormat, m_save);
    setTabOrder(m_save, m_cancel);
    setTabOrder(m_cancel, m_proxyType);
    setTabOrder(m_proxyType, m_proxyHost);
    setTabOrder(m_proxyHost, m_proxyPort);
    setTabOrder(m_proxyPort, m_proxyLogin);
    setTabOrder(m_proxyLogin, m_proxyPassword);
}

void modalOptions::fillLists()
{
    m_language->clear();
    for (const Language &language : languages) {
        const QString code = QLatin1String(language.code);
        m_language->addItem(QIcon(QLatin1String(language.icon)), languageDisplayName(code), code);
    }

    // The order of the services in the popup, kept apart from the names and icons because a map
    // sorts by its keys.
    m_mapOrder = {Settings::Bing, Settings::Google, Settings::MapQuest, Settings::Yahoo, Settings::Yandex};
    // The names also work as keys: the popup reports its choice by name and setMapCombination
    // turns that back into a code. They must therefore differ from one another.
    m_mapNames = {{Settings::Google, QStringLiteral("Google")},
                  {Settings::Bing, QStringLiteral("Bing")},
                  {Settings::Yahoo, QStringLiteral("Yahoo")},
                  {Settings::MapQuest, QStringLiteral("MapQuest")},
                  {Settings::Yandex, trc(QStringLiteral("Yandex"))}};
    m_mapIcons = {{Settings::Google, QStringLiteral(":/map/img/map/google.png")},
                  {Settings::Bing, QStringLiteral(":/map/img/map/bing.png")},
                  {Settings::Yahoo, QStringLiteral(":/map/img/map/yahoo.png")},
                  {Settings::MapQuest, QStringLiteral(":/map/img/map/mapquest.png")},
                  {Settings::Yandex, QStringLiteral(":/map/img/map/yandex.png")}};

    const QString separator = usefulFunctions::instance ? usefulFunctions::instance->dateSeparator()
                                                        : QStringLiteral(".");
    // arg replaces each %1 in the pattern, so with "." the first one becomes "dd.MM.yyyy".
    for (const char *pattern : {"dd%1MM%1yyyy", "MM%1dd%1yyyy", "yyyy%1MM%1dd"})
        m_dateFormat->addItem(QString::fromLatin1(pattern).arg(separator));
    m_dateFormat->setFixedWidth(m_settings->interfaceTextWidth(QStringLiteral("09.09.2009----")) + 61);

    // The data are the QNetworkProxy values themselves, so the saved type can be found with
    // findData and stored without conversion. "no" has to stay first, as loadValues falls back to
    // index 0.
    m_proxyType->addItem(trc(QStringLiteral("no")), int(QNetworkProxy::NoProxy));
    m_proxyType->addItem(QStringLiteral("HTTP"), int(QNetworkProxy::HttpProxy));
    m_proxyType->addItem(QStringLiteral("SOCKS5"), int(QNetworkProxy::Socks5Proxy));
}

// Saved values that the lists do not offer are tolerated. An unknown language or font leaves the
// box as it was and m_copy untouched, so saving keeps the old value unless the user picks another.
void modalOptions::loadValues()
{
    const int language = m_language->findData(m_copy.language);
    if (language >= 0)
        m_language->setCurrentIndex(language);
    const int font = m_font->findText(m_copy.fontFamily);
    if (font >= 0)
        m_font->setCurrentIndex(font);
    // A saved size of 24 is shown as 16, and one of 4 is raised to 6 by the range of the box. As
    // no signal is connected yet, m_copy keeps the saved number until the user changes it.
    m_fontSize->setValue(int(qMin(m_copy.fontSize, 16u)));

    m_mapChecked = m_copy.mapServices;
    QStringList names;
    // A code without a name appears as "?" but stays in the checked list.
    for (const int code : qAsConst(m_mapChecked))
        names << m_mapNames.value(code, QStringLiteral("?"));
    m_maps->setText(names.join(QStringLiteral(", ")));

    // A format outside the three patterns, or no instance to ask, selects the first entry. This
    // changes only the box, not the format in use.
    const int format = usefulFunctions::instance ? m_dateFormat->findText(usefulFunctions::instance->dateFormat()) : -1;
    m_dateFormat->setCurrentIndex(qMax(format, 0));

    const int type = m_proxyType->findData(m_copy.proxyType);
    m_proxyType->setCurrentIndex(qMax(type, 0));
    // Called by hand because the signal is not connected yet. It also writes the type shown in the
    // box back to m_copy, so an unknown saved type has become NoProxy by the time of the test
    // below.
    proxyTypeChanged();
    if (m_copy.proxyType != QNetworkProxy::NoProxy) {
        m_proxyPort->setValue(m_copy.proxyPort);
        m_proxyHost->setText(m_copy.proxyHost);
        m_proxyLogin->setText(m_copy.proxyLogin);
        m_proxyPassword->setText(m_copy.proxyPassword);
    }
}

// The texts and m_labels are matched by index: text 3, "pt", goes to the points label. A new row
// in buildForm needs its text at the same position here, and a text without a label would read
// past the end of m_labels.
void modalOptions::translateTexts()
{
    setWindowTitle(trc(QStringLiteral("Settings")));
    m_tabs->setTabText(m_tabs->indexOf(m_generalPage), trc(QStringLiteral("GeneralN")));
    const QStringList texts{trc(QStringLiteral("Language")),   trc(QStringLiteral("Font")),
                            trc(QStringLiteral("Size")),       trc(QStringLiteral("pt")),
                            trc(QStringLiteral("Maps")),       trc(QStringLiteral("Date format")),
                            trc(QStringLiteral("Type")),       trc(QStringLiteral("Host")),
                            trc(QStringLiteral("Port")),       trc(QStringLiteral("Login")),
                            trc(QStringLiteral("Password"))};
    for (int i = 0; i < texts.size(); ++i)
        m_labels.at(i)->setText(texts.at(i));
}

void modalOptions::connectSignals()
{
    connect(m_language, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &modalOptions::languageChanged);
    connect(m_font, &QComboBox::currentTextChanged, this, &modalOptions::fontChanged);
    connect(m_fontSize, QOverload<int>::of(&QSpinBox::valueChanged), this, &modalOptions::fontSizeChanged);
    connect(m_mapButton, &QPushButton::clicked, this, &modalOptions::btnMapClicked);
    connect(m_dateFormat, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &modalOptions::dateFormatChanged);
    connect(m_proxyType, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &modalOptions::proxyTypeChanged);
    // textEdited reports only what the user types, so setting these fields from code does not
    // trigger the slot.
    for (QLineEdit *edit : {m_proxyHost, m_proxyLogin, m_proxyPassword})
        connect(edit, &QLineEdit::textEdited, this, &modalOptions::proxySettingsChanged);
    connect(m_proxyPort, QOverload<int>::of(&QSpinBox::valueChanged), this, &modalOptions::proxySettingsChanged);
    connect(m_save, &QPushButton::clicked, this, &modalOptions::saveAndExit);
}

// The code is what loadValues looks for the next time; the display name is stored beside it and
// must be renewed with it.
void modalOptions::languageChanged(int index)
{
    m_copy.language = m_language->itemData(index).toString();
    m_copy.languageName = languageDisplayName(m_copy.language);
    m_host.messages->showMessage(trc(QStringLiteral("Changing the language will take effect after restart of the program.")),
                          2, this);
}

void modalOptions::fontChanged(const QString &family)
{
    m_copy.fontFamily = family;
    applyFontPreview();
}

void modalOptions::fontSizeChanged(int size)
{
    m_copy.fontSize = uint(size);
    applyFontPreview();
}

// The style sheet is set on this dialog alone. Cancelling therefore has nothing to undo, since the
// preview goes away with the dialog.
void modalOptions::applyFontPreview()
{
    setStyleSheet(m_copy.styleSheet());
}

// Takes effect at once and is not recorded in m_copy.
void modalOptions::dateFormatChanged()
{
    if (usefulFunctions::instance)
        usefulFunctions::instance->assignDateFormat(m_dateFormat->currentText());
}

// Runs both as a slot and from loadValues. Labels and inputs are switched together, so the whole
// block is greyed out when no proxy is used.
void modalOptions::proxyTypeChanged()
{
    m_copy.proxyType = m_proxyType->currentData().toInt();
    const bool enabled = m_copy.proxyType != QNetworkProxy::NoProxy;
    for (QWidget *field : qAsConst(m_proxyFields))
        field->setEnabled(enabled);
}

// A change in one field copies all four. Spaces around the host and the login are dropped, but
// those in the password are kept, as they may belong to it.
void modalOptions::proxySettingsChanged()
{
    m_copy.proxyHost = m_proxyHost->text().trimmed();
    m_copy.proxyPort = quint16(m_proxyPort->value());
    m_copy.proxyLogin = m_proxyLogin->text().trimmed();
    m_copy.proxyPassword = m_proxyPassword->text();
}

void modalOptions::btnMapClicked()
{
    openMapMenu();
}

// The point passed in is not used; the position comes from the button.
void modalOptions::openMapMenu(const QPoint &)
{
    auto popup = new ctrlPopupCombiEx(this, m_mapOrder, m_mapNames, m_mapIcons, m_mapChecked);
    connect(popup, &ctrlPopupCombiEx::Combination, this, &modalOptions::setMapCombination);
    QPoint place = m_mapButton->mapToGlobal(QPoint(m_mapButton->width(), m_mapButton->height()));
    // Starting from the lower right corner of the button, this lines up the right edges: a corner
    // at x 500 and a popup 180 wide give 320.
    place.rx() -= popup->width();
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        if (place.y() + popup->height() > screen->availableGeometry().height())
            place.ry() -= popup->height() + height();
    }
    popup->move(place);
    popup->show();
}

// Turns the names from the popup back into codes. Two lists are rebuilt together:
// m_copy.mapServices is what gets saved, and m_mapChecked is what the next popup shows as ticked.
void modalOptions::setMapCombination(const QStringList &names)
{
    // At least one service stays chosen: clearing them all selects Google.
    const QStringList chosen = names.isEmpty() ? QStringList{m_mapNames.value(Settings::Google)} : names;
    m_copy.mapServices.clear();
    m_mapChecked.clear();
    for (const QString &name : chosen) {
        // A name that is not in the map gives -1 and adds no code.
        const int code = m_mapNames.key(name, -1);
        if (code < 0)
            continue;
        m_copy.mapServices.append(code);
        m_mapChecked.append(code);
    }
    m_maps->setText(chosen.join(QStringLiteral(", ")));
}

// The copy must come first, because saving, the proxy and the style sheet all read m_settings.
void modalOptions::saveAndExit()
{
    m_settings->copyFrom(m_copy);
    m_settings->save(ProjectContext::appIniPath());
    m_settings->SetAppProxy();
    accept();
    // Until now only the dialog showed the chosen font; this gives it to the whole application.
    qApp->setStyleSheet(m_settings->styleSheet());
}

// The other edits live in m_copy and vanish with the dialog, so only the date format has to be put
// back. The starting format is empty when there was no instance to read it from, and then nothing
// is restored.
void modalOptions::reject()
{
    if (usefulFunctions::instance && !m_dateFormatAtStart.isEmpty())
        usefulFunctions::instance->assignDateFormat(m_dateFormatAtStart);
    sizeSavingDialog::reject();
}
