#include "platform/AppPaths.h"
#include "platform/Desktop.h"
#include "platform/MsgBox.h"
#include "platform/TextFile.h"

#include <QAbstractButton>
#include <cerrno>
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

const QChar LRI(0x2066);
const QChar PDI(0x2069);

TEST(PathInMessage, StandsInALeftToRightIsolate)
{
    struct Case {
        const char* what;
        QString path;
        QString shown;
    } cases[] = {
        { "Arabic file name", QStringLiteral("/home/u/نتيجة البحث عن الله_مستقلة.txt"),
          LRI + QStringLiteral("/home/u/نتيجة البحث عن الله_مستقلة.txt") + PDI },
        { "Latin path", QStringLiteral("/tmp/a.txt"), LRI + QStringLiteral("/tmp/a.txt") + PDI },
        // Direction controls inside a name could close the isolate or reorder what follows it.
        { "a name with its own isolate end and override",
          QStringLiteral("/home/u/a\u2069b\u202Ec\u2067d.txt"), LRI + QStringLiteral("/home/u/abcd.txt") + PDI },
        // Marks are plain strong characters: they stay.
        { "a right-to-left mark", QStringLiteral("/home/u/\u200Fx.txt"), LRI + QStringLiteral("/home/u/\u200Fx.txt") + PDI },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(platform::isolatedPath(c.path), c.shown);
    }
}

// Lays the message out as a right-to-left box shows it and gives the left edge of each character.
QList<qreal> leftEdges(const QString& text)
{
    QTextLayout layout(text, QGuiApplication::font());
    QTextOption opt;
    opt.setTextDirection(Qt::RightToLeft);
    layout.setTextOption(opt);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(10000);
    layout.endLayout();
    QList<qreal> x;
    for (int i = 0; i < text.size(); ++i) {
        const qreal a = line.cursorToX(i);
        const qreal b = line.cursorToX(i + 1);
        x << std::min(a, b);
    }
    return x;
}

TEST(PathInMessage, ReadsLeftToRightInsideAnArabicMessage)
{
    const QString path = QStringLiteral("/home/u/نتيجة البحث عن الله_مستقلة.txt");
    const QString lead = QStringLiteral("حفظت النتيجة في ");
    const auto visualOrderHolds = [&](const QString& shownPath) {
        const QList<qreal> x = leftEdges(lead + shownPath);
        const qsizetype start = lead.size() + shownPath.indexOf(u'/');
        const qreal home = x[start + 1];                                         // "h"
        const qreal arabic = x[start + path.indexOf(QStringLiteral("نتيجة"))];
        const qreal ext = x[start + path.indexOf(QStringLiteral(".txt")) + 1];   // "t"
        const qreal message = x[0];
        // From left to right: folders, the Arabic name, ".txt"; the message reads to their right.
        return home < arabic && arabic < ext && ext < message;
    };
    EXPECT_FALSE(visualOrderHolds(path)) << "without the isolate the path comes apart";
    EXPECT_TRUE(visualOrderHolds(platform::isolatedPath(path)));
}

// What the real box shows, line by line: each paragraph of its label's text as laid out for drawing.
struct ShownLine {
    QString text;
    Qt::LayoutDirection direction;
    QList<qreal> left;   // left edge of each character
    QList<qreal> right;  // right edge of each character
};

struct ShownBox {
    Qt::TextFormat format = Qt::AutoText;
    QString plainText;
    QList<ShownLine> lines;
    int labelWidth = 0;    // the width the label's lines have to stand in
    int boxWidth = 0;
    int screenWidth = 0;   // the free width of the box's screen
};

// Opens the real message box for `text`, reads its label while it is on screen and closes it with its button.
ShownBox showRealBox(const QString& text)
{
    platform::setMsgBoxHandler({});
    ShownBox shown;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            ADD_FAILURE() << "no message box on screen";
            return;
        }
        box->grab();   // lays the text out as drawing it does
        const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        shown.format = label->textFormat();
        shown.plainText = label->text();
        shown.labelWidth = label->contentsRect().width();
        shown.boxWidth = box->width();
        shown.screenWidth = box->screen()->availableGeometry().width();
        if (const auto* doc = label->findChild<QTextDocument*>()) {
            for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
                ShownLine line { b.text(), b.textDirection(), {}, {} };
                QTextLayout* layout = b.layout();
                for (int l = 0; l < layout->lineCount(); ++l) {
                    const QTextLine tl = layout->lineAt(l);
                    for (int i = tl.textStart(); i < tl.textStart() + tl.textLength(); ++i) {
                        line.left << qMin(tl.cursorToX(i), tl.cursorToX(i + 1));
                        line.right << qMax(tl.cursorToX(i), tl.cursorToX(i + 1));
                    }
                }
                shown.lines << line;
            }
        }
        box->buttons().first()->click();
    });
    platform::MsgBox(text, platform::vbOKOnly);
    return shown;
}

// A path reads in order when its first character stands leftmost and its last rightmost, and Latin
// folders stand left of its file name. (Arabic folder and file names next to each other read from the
// right, as any right-to-left text does.)
void expectReadsInOrder(ShownLine line, const QString& path)
{
    // The marks of a left-to-right embedding around the path are invisible and take no room.
    if (line.text.startsWith(QChar(0x202A)) && line.text.endsWith(QChar(0x202C)) && line.left.size() == line.text.size()) {
        line.text = line.text.mid(1, line.text.size() - 2);
        line.left = line.left.mid(1, line.left.size() - 2);
    }
    ASSERT_EQ(line.text, path);
    ASSERT_EQ(line.left.size(), path.size());
    EXPECT_EQ(line.direction, Qt::LeftToRight);
    const qreal first = line.left.first();
    const qreal last = line.left.last();
    for (qsizetype i = 1; i + 1 < path.size(); ++i) {
        EXPECT_LT(first, line.left[i]) << "character " << i << " left of the path's start";
        EXPECT_GT(last, line.left[i]) << "character " << i << " right of the path's end";
    }
    const qsizetype name = path.lastIndexOf(u'/') + 1;
    if (path.at(name - 2).script() == QChar::Script_Latin) {
        EXPECT_LT(line.left[name - 2], line.left[name + 1]) << "the folder stands right of the file name";
    }
}

TEST(PathInMessage, ReadsInOrderInTheRealBox)
{
    const QString saved = QStringLiteral("/home/u/نتيجة البحث عن الله_مستقلة.txt");
    const QString arabicFolders = QStringLiteral("/المستندات/أوقات شهر 6 - June.txt");
    const QString lead = QStringLiteral(" حفظت النتيجة في   ");
    struct Case {
        const char* what;
        QString text;
        QStringList lines;   // what each line of the box holds, in order
        QList<qsizetype> paths;   // the lines that are paths
    } cases[] = {
        { "the saved search result", lead + QStringLiteral("\r\n") + platform::isolatedPath(saved), { lead, saved }, { 1 } },
        { "a path inside a sentence",
          QStringLiteral("تعذر حفظ ") + platform::isolatedPath(saved) + QStringLiteral(" لأن القرص ممتلئ"),
          { QStringLiteral("تعذر حفظ "), saved, QStringLiteral(" لأن القرص ممتلئ") }, { 1 } },
        { "a path between two lines, whose folders are Arabic",
          QStringLiteral("تعذر حفظ الملف\r\n") + platform::isolatedPath(arabicFolders) + QStringLiteral("\r\nالقرص ممتلئ"),
          { QStringLiteral("تعذر حفظ الملف"), arabicFolders, QStringLiteral("القرص ممتلئ") }, { 1 } },
        { "a failed save of a search result, whose file name is Arabic up to its extension",
          platform::saveFailedText(QStringLiteral("/home/u/نتيجة البحث عن رحمن_جزء من غيرها.txt"), EACCES),
          { QStringLiteral("تعذر حفظ الملف"), QStringLiteral("/home/u/نتيجة البحث عن رحمن_جزء من غيرها.txt"),
            platform::saveFailedText(QString(), EACCES).section(QStringLiteral("\r\n"), 2) },
          { 1 } },
        { "two paths and a blank line",
          platform::isolatedPath(saved) + QStringLiteral("\r\n\r\nو ") + platform::isolatedPath(arabicFolders),
          { saved, QString(), QStringLiteral("و "), arabicFolders }, { 0, 3 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ShownBox box = showRealBox(c.text);
        ASSERT_EQ(box.lines.size(), c.lines.size());
        for (qsizetype i = 0; i < c.lines.size(); ++i) {
            SCOPED_TRACE(i);
            if (c.paths.contains(i)) {
                expectReadsInOrder(box.lines[i], c.lines[i]);
            } else {
                // An empty line shows as one blank.
                EXPECT_EQ(box.lines[i].text, c.lines[i].isEmpty() ? QString(QChar(0xA0)) : c.lines[i]);
                EXPECT_EQ(box.lines[i].direction, Qt::RightToLeft);
            }
        }
    }
}

// A path too long for a line of the box (a file name longer than the system allows, made of a long
// searched word) breaks over lines inside the box, the box no wider than its screen: no character
// stands past either edge of the label, and the lines read on as the whole path.
TEST(PathInMessage, ALongPathBreaksOverLinesWithinTheBox)
{
    const QString word = QString(QStringLiteral("بسم")).repeated(60);
    const QString path = QStringLiteral("/home/u/نتيجة البحث عن ") + word + QStringLiteral("_جزء من غيرها.txt");
    const ShownBox box = showRealBox(platform::saveFailedText(path, ENAMETOOLONG));
    ASSERT_EQ(box.lines.size(), 3);
    EXPECT_LE(box.boxWidth, box.screenWidth);
    for (const ShownLine& line : box.lines) {
        SCOPED_TRACE(line.text.toStdString());
        for (qsizetype i = 0; i < line.left.size(); ++i) {
            ASSERT_GE(line.left[i], 0) << "character " << i << " cut off at the left edge";
            ASSERT_LE(line.right[i], box.labelWidth) << "character " << i << " cut off at the right edge";
        }
    }
    QString shownPath = box.lines[1].text;
    shownPath.remove(QChar::LineSeparator).remove(QChar(0x202A)).remove(QChar(0x202C));
    EXPECT_EQ(shownPath, path);
    EXPECT_EQ(box.lines[1].direction, Qt::LeftToRight);
}

TEST(PathInMessage, AMessageWithoutAPathStaysPlainText)
{
    const QString text = QStringLiteral(" الرجاء التأكد من وجود الملفات المرفقة مع البرنامج ");
    const ShownBox box = showRealBox(text);
    EXPECT_EQ(box.format, Qt::PlainText);
    EXPECT_EQ(box.plainText, text);
}

TEST(Clipboard, TakesLfLineEnds)
{
    struct Case {
        const char* what;
        QString put;
        QString read;
    } cases[] = {
        { "CR LF", QStringLiteral("سطر\r\nسطر\r\n"), QStringLiteral("سطر\nسطر\n") },
        { "LF", QStringLiteral("a\nb"), QStringLiteral("a\nb") },
        { "lone CR", QStringLiteral("a\rb"), QStringLiteral("a\nb") },
        { "blank line", QStringLiteral("a\r\n\r\nb"), QStringLiteral("a\n\nb") },
        { "no line end", QStringLiteral(" verse - الآية - 1  "), QStringLiteral(" verse - الآية - 1  ") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::clipboardSetText(c.put);
        EXPECT_EQ(platform::clipboardText(), c.read);
    }
}

} // namespace
