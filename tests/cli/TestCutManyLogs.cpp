// lornet-cut on several logs at once, and on logs inside e-mail: every input
// found by its content, the logs cut as one (first header, every log's
// records in order, last trailer).
#include "CutProcess.h"
#include "LogGenerator.h"
#include "MailBuilder.h"
#include "MailedLog.h"
#include "TestFiles.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

using Outcome = CutOutcome;

// Returns the exit code and both output streams together, so one run can be checked for its rows
// and its warnings.
Outcome runCut(const QStringList &arguments, const QByteArray &standardInput = {})
{
    return runProgram(QStringLiteral(LORNET_CUT_PATH), arguments, standardInput);
}

// Seed and record count identify a log. generateLog and expectedRows must both get their options
// from here, so that the pair {2, 3} means the same three records on either side.
lornet::LogGeneratorOptions logOptions(quint64 seed, qint64 records)
{
    lornet::LogGeneratorOptions options;
    options.seed = seed;
    options.records = records;
    return options;
}

// The mail builder takes text and not bytes, as it applies the charset and the transfer encoding
// itself.
QString logText(quint64 seed, qint64 records)
{
    return QString::fromLatin1(lornet::generateLog(logOptions(seed, records)));
}

// The TSV rows (without the caption row) of the generated logs, in order.
QByteArray expectedTsv(const QList<std::pair<quint64, qint64>> &logs)
{
    // The caption row is put in front once, however many logs follow, just as the program writes
    // it once for all its inputs.
    QByteArray tsv = lornet::defaultCaptions().join(u'\t').toUtf8() + '\n';
    for (const auto &[seed, records] : logs) {
        for (const QStringList &row : lornet::expectedRows(logOptions(seed, records)))
            tsv += row.join(u'\t').toUtf8() + '\n';
    }
    return tsv;
}

} // namespace

class TestCutManyLogs : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void severalFilesAreOneLog();
    void mailFiles_data();
    void mailFiles();
    void mixedInputsWithStandardInput();
    void messagesWithoutTextAreCounted();
    void aMissingInputFails();
    void strippedTrailingBlanks_data();
    void strippedTrailingBlanks();
    void mailDamageIsReportedAndRepaired_data();
    void mailDamageIsReportedAndRepaired();
    void wrappedTextIsNeverCalledRepaired();
    void damagedInputsAreRepairedAsOne_data();
    void damagedInputsAreRepairedAsOne();
    void lastLineRepairedEmpty();

private:
    QString write(const QString &name, const QByteArray &bytes);
    // Held by pointer so that init can replace it. Assigning a new folder destroys the old one and
    // deletes its files.
    std::unique_ptr<QTemporaryDir> m_folder;
};

// Qt Test runs this before every test and every data row, so the fixed file names never meet
// leftovers. The data functions run before it and therefore must not use m_folder.
void TestCutManyLogs::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
}

QString TestCutManyLogs::write(const QString &name, const QByteArray &bytes)
{
    const QString path = m_folder->filePath(name);
    // QVERIFY returns from the function without a value, which is not possible in one that returns
    // a string. So a failed write ends the whole test program.
    if (!writeContent(path, bytes))
        qFatal("cannot write a test file");
    return path;
}

void TestCutManyLogs::severalFilesAreOneLog()
{
    // The counts differ and one log has a single record, so a mistake at the joins shows in the
    // rows. The headers of the second and third log and the trailers of the first two must not
    // become records.
    const QString a = write(u"a.log"_s, lornet::generateLog(logOptions(1, 5)));
    const QString b = write(u"b.log"_s, lornet::generateLog(logOptions(2, 1)));
    const QString c = write(u"c.log"_s, lornet::generateLog(logOptions(3, 7)));
    const Outcome outcome = runCut({u"--format=tsv"_s, a, b, c});
    QCOMPARE(outcome.err, QByteArray());
    QCOMPARE(outcome.exitCode, 0);
    QCOMPARE(outcome.out, expectedTsv({{1, 5}, {2, 1}, {3, 7}}));
}

void TestCutManyLogs::mailFiles_data()
{
    QTest::addColumn<QByteArray>("charset");
    // The enumerations travel as int, a type Qt Test can store in a column without further
    // registration. The test casts them back.
    QTest::addColumn<int>("encoding");
    QTest::addColumn<int>("placement");
    using lornet::MailLogPlacement;
    using lornet::MailTransferEncoding;
    QTest::newRow("quoted-printable") << QByteArray("utf-8") << int(MailTransferEncoding::QuotedPrintable)
                                      << int(MailLogPlacement::Body);
    QTest::newRow("base64, iso-8859-1") << QByteArray("iso-8859-1") << int(MailTransferEncoding::Base64)
                                        << int(MailLogPlacement::Body);
    // The log is an attachment next to an HTML text, so the reader has to choose the right part
    // and not simply take the first one.
    QTest::newRow("attachment beside html") << QByteArray("windows-1252") << int(MailTransferEncoding::Base64)
                                            << int(MailLogPlacement::AttachmentBesideHtml);
}

void TestCutManyLogs::mailFiles()
{
    QFETCH(QByteArray, charset);
    QFETCH(int, encoding);
    QFETCH(int, placement);
    lornet::MailBuilder builder;
    builder.charset = charset;
    builder.encoding = lornet::MailTransferEncoding(encoding);
    builder.placement = lornet::MailLogPlacement(placement);

    // One message: the same rows as the log file itself, a non-ASCII message included.
    QString log = logText(4, 3);
    // The replaced word is shorter and the generator knows nothing of it, so expectedRows cannot
    // serve here. The result for the plain file is the reference instead. The letter è exists in
    // all three charsets of the data rows.
    log.replace(u"priority"_s, u"accès"_s);
    const Outcome plain = runCut({u"--format=tsv"_s, write(u"log.txt"_s, log.toUtf8())});
    // The file is UTF-8 without a mark. Read as Windows-1252, the è would turn into two characters
    // and this check would fail. It comes first because the plain output is what the mail is
    // measured against.
    QVERIFY(plain.out.contains("accès"));
    const Outcome message = runCut({u"--format=tsv"_s, write(u"log.eml"_s, builder.message(log))});
    QCOMPARE(message.err, QByteArray());
    QCOMPARE(message.out, plain.out);

    // An mbox of three logs: one log of their records.
    const QString mbox = write(u"logs.mbox"_s, builder.mbox({logText(1, 5), logText(2, 2), logText(3, 4)}));
    const Outcome many = runCut({u"--format=tsv"_s, mbox});
    QCOMPARE(many.err, QByteArray());
    QCOMPARE(many.exitCode, 0);
    QCOMPARE(many.out, expectedTsv({{1, 5}, {2, 2}, {3, 4}}));
}

void TestCutManyLogs::mixedInputsWithStandardInput()
{
    lornet::MailBuilder builder;
    const QString mbox = write(u"logs.mbox"_s, builder.mbox({logText(1, 2), logText(2, 3)}));
    const QString plain = write(u"c.log"_s, lornet::generateLog(logOptions(3, 1)));
    const QByteArray message = builder.message(logText(4, 2));
    // The dash stands between the two files, so the log from standard input must land there as
    // well: the expected order of seeds is 1, 2, 4, 3. The mbox contributes two logs to a single
    // argument.
    const Outcome outcome = runCut({u"--format=tsv"_s, mbox, u"-"_s, plain}, message);
    QCOMPARE(outcome.err, QByteArray());
    QCOMPARE(outcome.out, expectedTsv({{1, 2}, {2, 3}, {4, 2}, {3, 1}}));

    // A message alone on standard input, read as a pipe.
    const Outcome piped = runCut({u"--format=tsv"_s}, message);
    QCOMPARE(piped.out, expectedTsv({{4, 2}}));
}

void TestCutManyLogs::messagesWithoutTextAreCounted()
{
    // The only content of this message is an image, so there is no text part to search for a log.
    const QByteArray noText = "From: firewall@example.org\r\nSubject: log\r\nMIME-Version: 1.0\r\n"
                              "Content-Type: image/png\r\nContent-Transfer-Encoding: base64\r\n\r\niVBORw0KGgo=\r\n";
    const QString picture = write(u"picture.eml"_s, noText);
    const QString log = write(u"a.log"_s, lornet::generateLog(logOptions(1, 2)));
    // An input without a log is passed over with a warning. The rows of the other log are complete
    // and the exit code stays 0, unlike with a file that cannot be opened.
    const Outcome outcome = runCut({u"--format=tsv"_s, log, picture});
    QCOMPARE(outcome.exitCode, 0);
    QCOMPARE(outcome.out, expectedTsv({{1, 2}}));
    QCOMPARE(outcome.err, QByteArray("lornet-cut: warning: 1 message holds no text to take a log from.\n"));
}

void TestCutManyLogs::aMissingInputFails()
{
    const QString log = write(u"a.log"_s, lornet::generateLog(logOptions(1, 2)));
    const QString missing = m_folder->filePath(u"missing.log"_s);
    // The readable log comes first on purpose: one missing input makes the whole run fail, even
    // after a good one.
    const Outcome outcome = runCut({log, missing});
    QCOMPARE(outcome.exitCode, 1);
    QVERIFY2(outcome.err.startsWith("lornet-cut: Cannot open file \"" + missing.toUtf8() + "\"."), outcome.err);
}

void TestCutManyLogs::strippedTrailingBlanks_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<bool>("asPristine");
    QTest::addColumn<QByteArray>("warning");
    // These are the nine start positions of the default layout, written out. What changes is that
    // the program no longer assumes the line widths that belong to its own layout.
    const QStringList columns{u"--column=No.=1"_s,       u"--column=Date=5"_s,         u"--column=Time=17"_s,
                              u"--column=Source=26"_s,   u"--column=Destination=49"_s, u"--column=Priority=76"_s,
                              u"--column=Category=96"_s, u"--column=Note=119"_s,       u"--column=Message=172"_s};
    // Positions count through all lines of a record, so each blank lost at a line end moves
    // everything after it. A first line cut from 70 to 61 characters would bring the second nine
    // places forward. Known widths let the line be filled up again.
    QTest::newRow("default layout: default widths") << QStringList{} << true << QByteArray();
    QTest::newRow("given columns: no widths")
        << columns << false << QByteArray("lornet-cut: warning: Record lines differ in length");
    // Two widths are enough for three lines, since nothing follows the last one that could be
    // moved.
    QTest::newRow("given columns and widths")
        << columns + QStringList{u"--line-widths=70,96"_s} << true << QByteArray();
    // An empty text is a valid value here and switches the default widths off.
    QTest::newRow("default layout, widths taken away")
        << QStringList{u"--line-widths="_s} << false << QByteArray("lornet-cut: warning: Record lines differ");
}

void TestCutManyLogs::strippedTrailingBlanks()
{
    QFETCH(QStringList, options);
    QFETCH(bool, asPristine);
    QFETCH(QByteArray, warning);
    const QString pristinePath = write(u"pristine.log"_s, pristineLog().toUtf8());
    const QString strippedPath = write(u"stripped.log"_s, stripped(pristineLog()).toUtf8());
    // The same options are used on the intact log, so any difference between the two results comes
    // from the lost blanks alone.
    const Outcome pristine = runCut(options + QStringList{pristinePath});
    const Outcome cut = runCut(options + QStringList{strippedPath});
    QCOMPARE(cut.exitCode, 0);
    // Comparing with the flag tests both directions: where no widths are known, the rows have to
    // differ, or the expected warning would have no cause.
    QCOMPARE(cut.out == pristine.out, asPristine);
    QVERIFY2(cut.err.startsWith(warning), cut.err);
    // Every text starts with an empty one, so for the rows without a warning the check above
    // proves nothing. This one does.
    QCOMPARE(cut.err.isEmpty(), warning.isEmpty());
}

void TestCutManyLogs::mailDamageIsReportedAndRepaired_data()
{
    QTest::addColumn<QString>("damaged");
    QTest::addColumn<QByteArray>("warning");
    QTest::newRow("quoted reply") << quoted(pristineLog(), u"> "_s)
                                  << QByteArray("Every line starts with \"> \", as in a quoted reply.");
    QTest::newRow("blank line before the log")
        << u"\n"_s + pristineLog() << QByteArray("1 blank line stands before the header.");
    // One blank line goes before each of two records. A single extra line puts all the following
    // records out of step, because they are counted off in threes.
    QTest::newRow("blank lines between records") << withLinesBefore(pristineLog(), {recordStart(2), recordStart(5)})
                                                 << QByteArray("2 blank lines stand between records.");
}

void TestCutManyLogs::wrappedTextIsNeverCalledRepaired()
{
    // Wrapped at 72, the 96-character lines leave pieces of blanks alone, which
    // look like blank lines between records: no repair makes the rows right.
    const QByteArray warning = "lornet-cut: warning: The text looks wrapped at 72 characters by a mail program; the "
                               "rows are likely wrong.\n";
    const QString path = write(u"wrapped.log"_s, wrapped(pristineLog(), 72).toUtf8());
    // With and without --repair the same warning is expected, without the word "Repaired".
    // Claiming success here would make the user trust rows that are wrong.
    for (const QStringList &options : {QStringList{}, QStringList{u"--repair"_s}}) {
        const Outcome cut = runCut(options + QStringList{path});
        QCOMPARE(cut.exitCode, 0);
        QCOMPARE(cut.err, warning);
    }
    // Mailed, the pieces are joined again where the layout shows how.
    const Outcome pristine = runCut({write(u"pristine.log"_s, pristineLog().toUtf8())});
    const Outcome mailed = runCut({write(u"wrapped.eml"_s, lornet::MailBuilder().message(wrapped(pristineLog(), 72)))});
    QCOMPARE(mailed.err, QByteArray());
    QCOMPARE(mailed.out, pristine.out);
}

void TestCutManyLogs::mailDamageIsReportedAndRepaired()
{
    QFETCH(QString, damaged);
    QFETCH(QByteArray, warning);
    const Outcome pristine = runCut({write(u"pristine.log"_s, pristineLog().toUtf8())});
    const QString path = write(u"damaged.log"_s, damaged.toUtf8());

    const Outcome reported = runCut({path});
    QCOMPARE(reported.exitCode, 0);
    // Shows that the damage really changes the rows. Without this, the repaired output could match
    // the intact one even if --repair did nothing.
    QVERIFY(reported.out != pristine.out);
    QCOMPARE(reported.err, "lornet-cut: warning: " + warning + "\n");

    const Outcome repaired = runCut({u"--repair"_s, path});
    QCOMPARE(repaired.exitCode, 0);
    QCOMPARE(repaired.out, pristine.out);
    // The warning is still given after a repair, with "Repaired." added, so the user learns that
    // the input was altered.
    QCOMPARE(repaired.err, "lornet-cut: warning: " + warning + " Repaired.\n");

    // The same through a mail: the message's text is inspected and repaired.
    const Outcome mailed = runCut({u"--repair"_s, write(u"damaged.eml"_s, lornet::MailBuilder().message(damaged))});
    QCOMPARE(mailed.out, pristine.out);

    // And from standard input, which is read once.
    const Outcome piped = runCut({u"--repair"_s}, damaged.toUtf8());
    QCOMPARE(piped.out, pristine.out);
    // A pipe cannot be rewound, so the text must be kept for both inspection and cutting. The
    // message has to be the same as for a file.
    QCOMPARE(piped.err, repaired.err);
}

void TestCutManyLogs::damagedInputsAreRepairedAsOne_data()
{
    QTest::addColumn<QString>("damaged");
    QTest::addColumn<QByteArray>("warnings");
    // Logs are combined by their lines as they stand: three blank lines in
    // each keep the records of the next in step.
    const QString log = pristineLog();
    QTest::newRow("quoted") << quoted(log, u"> "_s)
                            << QByteArray("lornet-cut: warning: Every line starts with \"> \", as in a quoted reply. "
                                          "Repaired.\n");
    // Each log has one blank line before one record and two before another. Three blank lines are
    // as long as one record, so the next log starts in step. Three logs with three each give the 9
    // in the message, which is a single sum for all inputs.
    QTest::newRow("blank lines between records")
        << withLinesBefore(log, {recordStart(2), recordStart(5), recordStart(5)})
        << QByteArray("lornet-cut: warning: 9 blank lines stand between records. Repaired.\n");
    // The quote marks are put on after the blank lines, so those lines carry a mark too. They can
    // be recognised as blank only once the marks are gone, which is why the warnings come in this
    // order.
    QTest::newRow("quoted, blank lines between records")
        << quoted(withLinesBefore(log, {recordStart(3), recordStart(7), recordStart(7)}), u"> "_s)
        << QByteArray("lornet-cut: warning: Every line starts with \"> \", as in a quoted reply. Repaired.\n"
                      "lornet-cut: warning: 9 blank lines stand between records. Repaired.\n");
}

void TestCutManyLogs::damagedInputsAreRepairedAsOne()
{
    QFETCH(QString, damaged);
    QFETCH(QByteArray, warnings);
    // Three logs, inspected and repaired as one.
    const QString file = write(u"damaged.log"_s, damaged.toUtf8());
    // The expected output has one caption row and then the rows of the same log three times over.
    QByteArray rows = lornet::defaultCaptions().join(u'\t').toUtf8() + '\n';
    for (int log = 0; log < 3; ++log) {
        for (const QStringList &row : lornet::expectedRows(mailedLogOptions()))
            rows += row.join(u'\t').toUtf8() + '\n';
    }
    // Naming one file three times is allowed and gives three logs; repeated paths are not merged.
    const Outcome outcome = runCut({u"--format=tsv"_s, u"--repair"_s, file, file, file});
    QCOMPARE(outcome.err, warnings);
    QCOMPARE(outcome.exitCode, 0);
    QCOMPARE(outcome.out, rows);

    // With standard input among them, nothing is read twice.
    const Outcome piped = runCut({u"--format=tsv"_s, u"--repair"_s, file, u"-"_s, file}, damaged.toUtf8());
    QCOMPARE(piped.err, warnings);
    QCOMPARE(piped.out, rows);

    // An mbox of two messages after the file: read again through the mail reader where the text is read twice.
    const QString mbox = write(u"damaged.mbox"_s, lornet::MailBuilder().mbox({damaged, damaged}));
    // The file and the two messages of the mbox again make three logs, so the expected rows are
    // the same as before.
    const Outcome mailed = runCut({u"--format=tsv"_s, u"--repair"_s, file, mbox});
    QCOMPARE(mailed.exitCode, 0);
    QCOMPARE(mailed.out, rows);
}

void TestCutManyLogs::lastLineRepairedEmpty()
{
    // A quoted empty line last, without a final break: the repair leaves it
    // empty, and an empty last line is no line, so no record begins at the
    // trailer before it. The file is read twice, standard input once.
    const Outcome pristine = runCut({write(u"pristine.log"_s, pristineLog().toUtf8())});
    // The added line is a bare ">" without the blank that the other marks have, and it must still
    // count as quoted. If the emptied line counted, the trailer would no longer be last and would
    // yield an extra row.
    const QByteArray damaged = (quoted(pristineLog(), u"> "_s) + u">"_s).toUtf8();
    // File and pipe are both tested, because the end of the text has to be judged alike whether
    // the repaired lines come from a second reading or from memory.
    const Outcome fromFile = runCut({u"--repair"_s, write(u"damaged.log"_s, damaged)});
    QCOMPARE(fromFile.exitCode, 0);
    QCOMPARE(fromFile.out, pristine.out);
    const Outcome piped = runCut({u"--repair"_s}, damaged);
    QCOMPARE(piped.out, pristine.out);
}

QTEST_GUILESS_MAIN(TestCutManyLogs)
#include "TestCutManyLogs.moc"
