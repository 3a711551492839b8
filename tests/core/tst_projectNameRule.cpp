/*
 * Runs tables of names through ProjectNameRule and compares the verdicts. The same rule is asked
 * in three ways: check for a name being confirmed, checkTyped for one still being typed, and
 * checkForm for one already stored, which gets no list of taken names. The tables show where the
 * three differ, mostly in how they treat blanks at the ends. Verdicts travel through the data
 * tables as int.
 */
#include "CurrentLanguage.h"
#include "testMain.h"

#include "classes/ProjectNameRule.h"

// The one rule for names of projects and connections, which are folder names under the projects
// root.
class TestProjectNameRule : public QObject
{
    Q_OBJECT
private slots:
    void onConfirming_data();
    void onConfirming();
    void whileTyping_data();
    void whileTyping();
    void inTheStore_data();
    void inTheStore();
    void explanations();
};

void TestProjectNameRule::onConfirming_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("verdict");
    QTest::newRow("plain") << "Shop" << int(ProjectNameRule::Valid);
    QTest::newRow("blanks around are trimmed") << "  Shop 2 " << int(ProjectNameRule::Valid);
    QTest::newRow("letters of any script, dots, dashes") << "Склад №1 - v.2" << int(ProjectNameRule::Valid);
    // Taken names are compared with their letter case: "demo" is free although "Demo" exists.
    QTest::newRow("other letter case than a taken name") << "demo" << int(ProjectNameRule::Valid);
    // The reserved name is matched by case as well, so this passes while "_import" below does not.
    QTest::newRow("a folder that starts with an underscore") << "_Import" << int(ProjectNameRule::Valid);
    // The limit itself is allowed; the row with one more character gives TooLong.
    QTest::newRow("exactly the maximum length") << QString(ProjectNameRule::MaxLength, 'x')
                                                << int(ProjectNameRule::Valid);
    QTest::newRow("empty") << "" << int(ProjectNameRule::Empty);
    QTest::newRow("blanks only") << " \t " << int(ProjectNameRule::Empty);
    QTest::newRow("taken") << "Demo" << int(ProjectNameRule::Taken);
    // Trimming comes before the comparison with taken names, so a blank does not make a second
    // "Demo".
    QTest::newRow("taken after trimming") << "Demo " << int(ProjectNameRule::Taken);
    QTest::newRow("current folder") << "." << int(ProjectNameRule::Reserved);
    QTest::newRow("parent folder") << ".." << int(ProjectNameRule::Reserved);
    QTest::newRow("the archive import's work folder") << "_import" << int(ProjectNameRule::Reserved);
    // Reserved applies to whole names only; here the slash decides.
    QTest::newRow("up and out") << "../x" << int(ProjectNameRule::BadCharacter);
    QTest::newRow("two components") << "a/b" << int(ProjectNameRule::BadCharacter);
    QTest::newRow("absolute path") << "/etc" << int(ProjectNameRule::BadCharacter);
    QTest::newRow("Windows separator") << "a\\b" << int(ProjectNameRule::BadCharacter);
    QTest::newRow("drive colon") << "C:x" << int(ProjectNameRule::BadCharacter);
    QTest::newRow("wildcards") << "a*b?" << int(ProjectNameRule::BadCharacter);
    QTest::newRow("quotes and angle brackets") << "\"a\" <b>" << int(ProjectNameRule::BadCharacter);
    QTest::newRow("pipe") << "a|b" << int(ProjectNameRule::BadCharacter);
    QTest::newRow("line break inside") << "a\nb" << int(ProjectNameRule::BadCharacter);
    // The string is put together from parts because a literal would end at the zero character.
    QTest::newRow("zero character") << QString("a") + QChar(0) + "b" << int(ProjectNameRule::BadCharacter);
    QTest::newRow("delete character") << QString("a") + QChar(0x7f) << int(ProjectNameRule::BadCharacter);
    QTest::newRow("one over the maximum length") << QString(ProjectNameRule::MaxLength + 1, 'x')
                                                 << int(ProjectNameRule::TooLong);
    QTest::newRow("accents and a character beyond the basic plane") << QString::fromUtf8("Café ☕ 😀")
                                                                    << int(ProjectNameRule::Valid);
    // A surrogate without its partner has no valid UTF-8 form, unlike the complete pair in the row
    // above.
    QTest::newRow("half of a character") << QString("Caf") + QChar(0xD83D) << int(ProjectNameRule::Unstorable);
    QTest::newRow("the other half alone") << QChar(0xDE00) + QString("x") << int(ProjectNameRule::Unstorable);
}

void TestProjectNameRule::onConfirming()
{
    QFETCH(QString, name);
    QFETCH(int, verdict);
    QCOMPARE(int(ProjectNameRule::check(name, {"Demo", "Office"})), verdict);
}

void TestProjectNameRule::whileTyping_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("verdict");
    QTest::newRow("taken as typed") << "Demo" << int(ProjectNameRule::Taken);
    // When confirmed, the same text is Taken. While typing, the blank may be the start of a longer
    // name such as "Demo 2".
    QTest::newRow("a taken name with a blank after it is not marked yet") << "Demo " << int(ProjectNameRule::Valid);
    QTest::newRow("blanks only") << "   " << int(ProjectNameRule::Empty);
    QTest::newRow("a separator is marked at once") << "Demo/" << int(ProjectNameRule::BadCharacter);
    // Blanks around do not hide a reserved name, even while typing.
    QTest::newRow("parent folder with blanks") << " .. " << int(ProjectNameRule::Reserved);
}

void TestProjectNameRule::whileTyping()
{
    QFETCH(QString, typed);
    QFETCH(int, verdict);
    QCOMPARE(int(ProjectNameRule::checkTyped(typed, {"Demo", "Office"})), verdict);
}

void TestProjectNameRule::inTheStore_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("verdict");
    QTest::newRow("plain") << "Shop" << int(ProjectNameRule::Valid);
    // A stored name is not trimmed for the caller: blanks that check would drop are reported here.
    QTest::newRow("blank first") << " Shop" << int(ProjectNameRule::Untrimmed);
    QTest::newRow("blank last") << "Shop " << int(ProjectNameRule::Untrimmed);
    QTest::newRow("tab last") << "Shop\t" << int(ProjectNameRule::Untrimmed);
    // Empty wins over Untrimmed when nothing but blanks is there.
    QTest::newRow("blanks only") << "  " << int(ProjectNameRule::Empty);
    QTest::newRow("half of a character") << QString("a") + QChar(0xD83D) << int(ProjectNameRule::Unstorable);
}

void TestProjectNameRule::inTheStore()
{
    QFETCH(QString, name);
    QFETCH(int, verdict);
    // There is no list of taken names here, so the verdict depends on the text alone.
    QCOMPARE(int(ProjectNameRule::checkForm(name)), verdict);
}

void TestProjectNameRule::explanations()
{
    // A valid name has nothing to explain, so the text is empty.
    QCOMPARE(ProjectNameRule::explanation(ProjectNameRule::Valid), QString());
    QCOMPARE(ProjectNameRule::explanation(ProjectNameRule::BadCharacter),
             QString("A name cannot contain control characters or any of / \\ : * ? \" < > |"));
    QCOMPARE(ProjectNameRule::explanation(ProjectNameRule::TooLong), QString("A name can have at most 64 characters"));
    // The English texts are compared before this line, since the language changes from here on.
    CurrentLanguage russian("ru");
    // The loop relies on the verdicts from Empty to Untrimmed having consecutive values. A new
    // verdict placed outside that range would not be checked for a translation.
    for (int verdict = ProjectNameRule::Empty; verdict <= ProjectNameRule::Untrimmed; ++verdict) {
        const QString text = ProjectNameRule::explanation(ProjectNameRule::Verdict(verdict));
        // One small Cyrillic letter is enough to show a translation; a text left in English has
        // none.
        QVERIFY2(text.contains(QRegularExpression("[а-я]")), qPrintable(text));
    }
}

VEXA_TEST_MAIN(TestProjectNameRule)
#include "tst_projectNameRule.moc"
