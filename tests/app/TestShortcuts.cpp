#include <QTest>
class TestShortcuts : public QObject { Q_OBJECT };
QTEST_MAIN(TestShortcuts)
#include "TestShortcuts.moc"
