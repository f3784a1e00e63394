/*
 * Runs a table of cases through the function that turns typed text, the last position and a number
 * of steps into a new position between 0 and 100. Each row of steppedPosition_data() becomes one
 * call of steppedPosition().
 */
#include "StepButtons.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestStepButtons : public QObject
{
    Q_OBJECT

private slots:
    void steppedPosition_data();
    void steppedPosition();
};

void TestStepButtons::steppedPosition_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("lastPosition");
    QTest::addColumn<int>("steps");
    QTest::addColumn<int>("position");
    QTest::newRow("up from the typed number") << u"7"_s << 3 << 1 << 8;
    QTest::newRow("down from the typed number") << u"7"_s << 3 << -1 << 6;
    QTest::newRow("stops at the minimum") << u"0"_s << 0 << -1 << 0;
    QTest::newRow("stops at the maximum, no wrap") << u"100"_s << 100 << 1 << 100;
    QTest::newRow("text that is no number steps from the last position") << u"abc"_s << 3 << 1 << 4;
    // 500 is first limited to 100, and one step down then gives 99; stepping first would give 499
    // and end at 100.
    QTest::newRow("number past the range is taken at the range's end") << u"500"_s << 3 << -1 << 99;
    QTest::newRow("blanks around the number") << u" 12 "_s << 3 << 1 << 13;
}

void TestStepButtons::steppedPosition()
{
    QFETCH(QString, text);
    QFETCH(int, lastPosition);
    QFETCH(int, steps);
    QFETCH(int, position);
    QCOMPARE(lornet::StepButtons::steppedPosition(text, lastPosition, steps, 0, 100), position);
}

QTEST_MAIN(TestStepButtons)
#include "TestStepButtons.moc"
