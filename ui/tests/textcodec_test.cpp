/*
 * Checks DisplayCodec in both its modes, Windows-1252 and UTF-8, against tables of bytes and the
 * text they should show. Whole texts are tested both ways: what was decoded must encode back to
 * the same bytes. Single lines are only decoded, since symbols and an ellipsis replace part of the
 * data. Each row makes its own codec, so no mode carries over.
 */
#include "ui/textcodec.h"

#include <QByteArray>
#include <QTest>

#include <optional>
#include <string>
#include <string_view>

using namespace dravel;

class TextCodecTest : public QObject {
    Q_OBJECT

private slots:
    void displayCodecShowsEveryByte_data()
    {
        QTest::addColumn<bool>("utf8");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shown");
        QTest::newRow("ascii") << false << QByteArray("strlen") << QStringLiteral("strlen");
        QTest::newRow("1252 euro") << false << QByteArray("\x80") << QString(QChar(0x20AC));
        // Bytes with no character in Windows-1252 show as the code point of the same number, 0x81
        // as U+0081, so that they too encode back.
        QTest::newRow("1252 undefined") << false << QByteArray("\x81\x8D\x8F\x90\x9D")
                                        << QString::fromUtf16(u"\u0081\u008D\u008F\u0090\u009D");
        QTest::newRow("1252 latin")
            << false << QByteArray("\xC4\xFF") << QString::fromUtf16(u"\u00C4\u00FF");
        QTest::newRow("utf8") << true << QByteArray("\xC3\x84pfel")
                              << QString::fromUtf16(u"\u00C4pfel");
    }

    void displayCodecShowsEveryByte()
    {
        QFETCH(bool, utf8);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shown);
        DisplayCodec codec;
        codec.SetUtf8(utf8);
        const std::string_view view(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        QCOMPARE(codec.Decode(view), shown);
        QCOMPARE(codec.Encode(shown), std::optional<std::string>(std::string(view)));
    }

    void displayLineIsOneBoundedLine_data()
    {
        QTest::addColumn<bool>("utf8");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("maxChars");
        QTest::addColumn<QString>("shown");
        // The length 9 is given because the data holds a zero byte, where a length taken from the
        // literal would end.
        QTest::newRow("control bytes as symbols")
            << false << QByteArray("a\r\nb\tc\x7f\0d", 9) << 20
            << QString::fromUtf16(u"a\u240D\u240Ab\u2409c\u2421\u2400d");
        QTest::newRow("fits exactly") << false << QByteArray("abc") << 3 << QStringLiteral("abc");
        QTest::newRow("longer: start and ellipsis")
            << false << QByteArray("abcd") << 3 << QString::fromUtf16(u"abc\u2026");
        QTest::newRow("utf8 cut between characters")
            << true << QByteArray("\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84") << 2
            << QString::fromUtf16(u"\u00C4\u00C4\u2026");
        // The limit counts UTF-16 units: 1 for the a and 2 for the pair make 3, over the limit of
        // 2. A cut after 2 would split the pair, so all of it goes.
        QTest::newRow("utf8 keeps a surrogate pair whole")
            << true << QByteArray("a\xF0\x9F\x98\x80") << 2 << QString::fromUtf16(u"a\u2026");
        // The literal is in two parts because b is a hex digit and would be read into the escape
        // before it.
        QTest::newRow("utf8 line separators") << true
                                              << QByteArray("a\xE2\x80\xA8"
                                                            "b\xC2\x85")
                                              << 10 << QString::fromUtf16(u"a\u2424b\u2424");
    }

    void displayLineIsOneBoundedLine()
    {
        QFETCH(bool, utf8);
        QFETCH(QByteArray, bytes);
        QFETCH(int, maxChars);
        QFETCH(QString, shown);
        DisplayCodec codec;
        codec.SetUtf8(utf8);
        const std::string_view view(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        QCOMPARE(codec.DecodeLine(view, maxChars), shown);
    }

    // A character that has no byte form in Windows-1252 cannot be searched for.
    void characterWithoutAByteHasNoEncoding()
    {
        const DisplayCodec codec;
        // SetUtf8 is not called, so this also needs Windows-1252 to be the initial mode: UTF-8 has
        // bytes for U+4E2D.
        QCOMPARE(codec.Encode(QString::fromUtf16(u"\u4E2D")), std::nullopt);
    }
};

QTEST_MAIN(TextCodecTest)
#include "textcodec_test.moc"
