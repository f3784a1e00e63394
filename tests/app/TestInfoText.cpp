/*
 * Checks the fixed info text without spelling it out: its line count, the lines that repeat one
 * another, the columns of two sample records, and the length and indentation of other lines. The
 * loops and the table count lines from 1 and subtract one for the lookup, while the bare indexes
 * count from 0.
 */
#include "InfoText.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestInfoText : public QObject
{
    Q_OBJECT

private slots:
    void infoText();
    void infoTextLineLengths_data();
    void infoTextLineLengths();
};

void TestInfoText::infoText()
{
    const QStringList lines = lornet::infoTextLines();
    QCOMPARE(lines.size(), 33);
    QCOMPARE(lines.at(2), QString(119, u'-'));
    QCOMPARE(lines.at(23), lines.at(2));
    for (int line : {11, 18, 21})
        QCOMPARE(lines.at(line - 1), lines.at(7));
    QCOMPARE(lines.at(11), lines.at(8));
    QCOMPARE(lines.at(21), lines.at(18));
    for (int line = 13; line <= 16; ++line)
        QCOMPARE(lines.at(line - 1), u"     ."_s);
    QVERIFY(lines.at(31).isEmpty());
    QCOMPARE(lines.at(32), u"v1.0/2013.08.26"_s);

    // Records 511 and 512 are laid out like records 1 and 2, with one public address.
    for (int line : {17, 20}) {
        // The columns are fixed: the record number in the first five characters, the date at 5,
        // the time at 16, one address in 23 characters from 25, the other from 48 to the end.
        const QString text = lines.at(line - 1);
        QCOMPARE(text.mid(5, 10), u"2013-06-11"_s);
        QCOMPARE(text.mid(16, 8), u"15:28:32"_s);
        QVERIFY(text.mid(25, 23).trimmed().startsWith(u"192.168.1.33:29"_s));
        QVERIFY(text.mid(48).endsWith(u":80"_s));
    }
    QCOMPARE(lines.at(16).left(5), u"511  "_s);
    QCOMPARE(lines.at(19).left(5), u"512  "_s);
    QCOMPARE(lines.at(16).mid(48), lines.at(19).mid(48));
}

void TestInfoText::infoTextLineLengths_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("leadingSpaces");
    const int table[][3] = {{1, 99, 0},   {2, 32, 0},   {4, 59, 0},  {5, 52, 5},   {6, 12, 5},   {7, 65, 0},
                            {8, 62, 5},   {9, 66, 5},   {10, 65, 0}, {19, 62, 5},  {23, 11, 0},  {25, 108, 0},
                            {26, 134, 0}, {27, 127, 6}, {28, 84, 6}, {29, 138, 6}, {30, 109, 6}, {31, 127, 0}};
    for (const auto &row : table)
        QTest::addRow("line %d", row[0]) << row[0] << row[1] << row[2];
}

void TestInfoText::infoTextLineLengths()
{
    QFETCH(int, line);
    QFETCH(int, length);
    QFETCH(int, leadingSpaces);
    const QString text = lornet::infoTextLines().at(line - 1);
    QCOMPARE(text.size(), length);
    int spaces = 0;
    while (spaces < text.size() && text.at(spaces) == u' ')
        ++spaces;
    QCOMPARE(spaces, leadingSpaces);
}

QTEST_MAIN(TestInfoText)
#include "TestInfoText.moc"
