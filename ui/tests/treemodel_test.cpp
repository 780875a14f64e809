#include "ui/MainFrm.h"
#include "ui/textcodec.h"

#include "mainwindowtest.h"

#include <QIcon>
#include <QTest>

#include <string>
#include <utility>

using namespace dravel;

// What the tree's rows show of the nodes: their images and their texts.
class TreeModelTest : public test::MainWindowFixture {
    Q_OBJECT

private slots:
    void initTestCase() { MakeEnvironment(); }
    void init() { ResetForCase(); }
    void cleanupTestCase() { env_.reset(); }

    // The tree shows the built-in images, drawn for scale 2 where the screen asks for it.
    void treeShowsTheBuiltInImages()
    {
        const auto image = test::Pixels;
        const auto file = test::DrawingFile;
        TMainForm form;
        const test::MainWindowParts w(form);
        QVERIFY(Start(form));
        const QModelIndex root = w.Model()->index(0, 0);
        const QModelIndex category = w.Model()->index(0, 0, root);
        const QModelIndex verb = w.Model()->index(0, 0, category);
        for (const auto &[index, drawn] :
             {std::pair{root, "root-32.xpm"}, std::pair{category, "category-32.xpm"},
              std::pair{verb, "verb-32.xpm"}}) {
            const QIcon shown = index.data(Qt::DecorationRole).value<QIcon>();
            QCOMPARE(image(shown.pixmap(QSize(16, 16), 2.0)), file(drawn));
        }
    }

    // A file whose lines end in LF alone is one header line to the tree: its row shows the start
    // of it on one line and its tooltip a bounded part.
    void lfOnlyFileShowsOneBoundedRow()
    {
        std::string file = "2.0\n.C\n";
        while (file.size() < 300'000)
            file += "fopen(p, m)|Opens\n";
        file += "lastword(x)|d\nEOF\n";
        WriteData(file);
        TMainForm form;
        const test::MainWindowParts w(form);
        QVERIFY(Start(form));
        const QModelIndex root = w.Model()->index(0, 0);
        const QString row = root.data().toString();
        QCOMPARE(row.size(), DisplayCodec::RowChars + 1);
        QVERIFY(row.startsWith(QString::fromUtf16(u"Dravel File v2.0\u240A.C\u240Afopen(p, m)")));
        QVERIFY(row.endsWith(QChar(0x2026)));
        const QStringList tip = root.data(Qt::ToolTipRole).toString().split(QLatin1Char('\n'));
        QCOMPARE(tip.size(), DisplayCodec::TipLines);
        QCOMPARE(tip.front().size(), DisplayCodec::TipLineChars);
        QVERIFY(tip.back().endsWith(QChar(0x2026)));
        w.Editor->viewport()->repaint(); // drawn without the text being laid out as lines
    }
};

QTEST_MAIN(TreeModelTest)
#include "treemodel_test.moc"
