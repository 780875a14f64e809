/*
 * Checks how ErrorReportText ends a message, one table row per kind of last character: a full stop
 * is added after a letter, a digit or a colon, and the other endings listed leave the text as it
 * is.
 */
#include "ui/errorreport.h"

#include <QTest>

using namespace dravel;

class ErrorReportTest : public QObject {
    Q_OBJECT

private slots:
    void errorReportAppendsAFullStop_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("letter") << QStringLiteral("File not found")
                                << QStringLiteral("File not found.");
        QTest::newRow("digit") << QStringLiteral("I/O error 5") << QStringLiteral("I/O error 5.");
        // A colon does not count as an end mark, so the stop follows it.
        QTest::newRow("colon") << QStringLiteral("Failed to create key:")
                               << QStringLiteral("Failed to create key:.");
        QTest::newRow("quote") << QStringLiteral("for 'MF_Width'")
                               << QStringLiteral("for 'MF_Width'");
        QTest::newRow("full stop") << QStringLiteral("Done.") << QStringLiteral("Done.");
        QTest::newRow("bang") << QStringLiteral("Stop!") << QStringLiteral("Stop!");
        QTest::newRow("paren") << QStringLiteral("(x)") << QStringLiteral("(x)");
        // A final blank is not trimmed, and nothing is added after it.
        QTest::newRow("blank") << QStringLiteral("Failed to create key ")
                               << QStringLiteral("Failed to create key ");
        // An empty message stays empty, with no lone full stop.
        QTest::newRow("empty") << QString() << QString();
    }

    void errorReportAppendsAFullStop()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(ErrorReportText(message), shown);
    }
};

QTEST_MAIN(ErrorReportTest)
#include "errorreport_test.moc"
