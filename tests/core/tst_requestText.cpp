#include "testMain.h"

#include "data/requestText.h"

using Pieces = QStringList;

// The cells of a list answer's rows are read as pieces of the answer, without copying it: the
// pieces are those the plain split gives.
class TestRequestText : public QObject
{
    Q_OBJECT
private slots:
    void pieces_data();
    void pieces();
};

void TestRequestText::pieces_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<Pieces>("pieces");
    QTest::newRow("cells of a row") << "42||,Anna||,||,1.5" << "||," << Pieces{"42", "Anna", "", "1.5"};
    QTest::newRow("empty pieces at both ends") << "||:a||:||:" << "||:" << Pieces{"", "a", "", ""};
    QTest::newRow("single bars are text") << "a|b||,c|||,d" << "||," << Pieces{"a|b", "c|", "d"};
    QTest::newRow("another separator is text") << "a||:b||,c" << "||," << Pieces{"a||:b", "c"};
    QTest::newRow("a separator cut off at the end") << "a||" << "||," << Pieces{"a||"};
    QTest::newRow("no separator") << "plain" << "||;" << Pieces{"plain"};
    QTest::newRow("empty text") << "" << "||;" << Pieces{""};
    QTest::newRow("separators only") << "||;||;" << "||;" << Pieces{"", "", ""};
}

void TestRequestText::pieces()
{
    QFETCH(QString, text);
    QFETCH(QString, separator);
    QFETCH(Pieces, pieces);
    // A row in the middle of a longer answer.
    const QString around = "||," + text + "||,";
    const QStringRef row = around.midRef(3, text.size());
    QStringList found;
    for (const QStringRef &piece : Req::splitKeepRefs(row, separator, 4))
        found << piece.toString();
    QCOMPARE(found, pieces);
    QCOMPARE(Req::splitKeep(text, separator), pieces);
}

VEXA_TEST_MAIN(TestRequestText)
#include "tst_requestText.moc"
