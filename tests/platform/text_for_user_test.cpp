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
#include <algorithm>
#include <QPainterPath>
#include <QPaintEngine>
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

// A run of text as the label draws it: its characters in logical order, where it starts and which way.
struct DrawnText {
    QString text;
    QPointF at;
    bool rightToLeft = false;
};

// A device that keeps the runs of text drawn on it, as the painter hands them to the screen's engine.
class TextRecorder : public QPaintDevice {
public:
    explicit TextRecorder(QSize size) : m_image(size, QImage::Format_ARGB32) { }
    QPaintEngine* paintEngine() const override { return &m_engine; }
    QList<DrawnText> drawn() const { return m_engine.drawn; }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return m_image.width();
        case PdmHeight: return m_image.height();
        case PdmWidthMM: return m_image.widthMM();
        case PdmHeightMM: return m_image.heightMM();
        case PdmDpiX: case PdmPhysicalDpiX: return m_image.logicalDpiX();
        case PdmDpiY: case PdmPhysicalDpiY: return m_image.logicalDpiY();
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
        default: return m_image.depth();
        }
    }

private:
    struct Engine : QPaintEngine {
        Engine() : QPaintEngine(QPaintEngine::AllFeatures) { }
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState& state) override
        {
            if (state.state() & QPaintEngine::DirtyTransform)
                transform = state.transform();
        }
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override { }
        void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override { }
        void drawPath(const QPainterPath&) override { }
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override { }
        void drawRects(const QRectF*, int) override { }
        void drawTextItem(const QPointF& p, const QTextItem& item) override
        {
            drawn.append({ item.text(), transform.map(p), bool(item.renderFlags() & QTextItem::RightToLeft) });
        }
        Type type() const override { return QPaintEngine::User; }
        QTransform transform;
        QList<DrawnText> drawn;
    };
    QImage m_image;
    mutable Engine m_engine;
};

struct ShownBox {
    Qt::TextFormat format = Qt::AutoText;
    QString plainText;
    QList<ShownLine> lines;
    int labelWidth = 0;    // the width the label's lines have to stand in
    int boxWidth = 0;
    int screenWidth = 0;   // the free width of the box's screen
    QList<DrawnText> drawn;   // the label's text as it was drawn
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
        auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        shown.format = label->textFormat();
        shown.plainText = label->text();
        shown.labelWidth = label->contentsRect().width();
        shown.boxWidth = box->width();
        shown.screenWidth = box->screen()->availableGeometry().width();
        TextRecorder recorder(label->size());
        label->render(&recorder);
        shown.drawn = recorder.drawn();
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

// The text of the line drawn at the height `y`, read as its runs stand from left to right: each run
// left to right, or right to left where it is drawn so.
QString readDrawnLine(QList<DrawnText> drawn, qreal y)
{
    drawn.removeIf([y](const DrawnText& t) { return !qFuzzyCompare(t.at.y(), y); });
    std::sort(drawn.begin(), drawn.end(), [](const DrawnText& a, const DrawnText& b) { return a.at.x() < b.at.x(); });
    QString read;
    for (qsizetype i = 0; i < drawn.size();) {
        // Runs next to each other drawn right to left read from the rightmost.
        qsizetype end = i + 1;
        while (drawn[i].rightToLeft && end < drawn.size() && drawn[end].rightToLeft)
            ++end;
        for (qsizetype k = drawn[i].rightToLeft ? end - 1 : i; drawn[i].rightToLeft ? k >= i : k < end;
             drawn[i].rightToLeft ? --k : ++k)
            read += drawn[k].text;
        i = end;
    }
    read.remove(QChar(0x202A)).remove(QChar(0x202C)).remove(QChar(0x2066)).remove(QChar(0x2069));
    return read;
}

// What the box draws, not only how its label lays the text out: the path's runs, taken from where the
// painter puts them on the screen, read as the path is written.
TEST(PathInMessage, IsDrawnInOrderInTheRealBox)
{
    const QString lead = QStringLiteral(" حفظت النتيجة في   ");
    for (const QString& path : { QStringLiteral("/home/u/نتيجة البحث عن الله_مستقلة.txt"),
                                 QStringLiteral("/home/newuser/نتيجة البحث عن القرنين_جزء من غيرها.txt") }) {
        SCOPED_TRACE(path.toStdString());
        const ShownBox box = showRealBox(lead + QStringLiteral("\r\n") + platform::isolatedPath(path));
        const auto home = std::find_if(box.drawn.begin(), box.drawn.end(),
                                       [](const DrawnText& t) { return t.text.contains(QStringLiteral("home")); });
        ASSERT_NE(home, box.drawn.end()) << "the path was not drawn";
        EXPECT_EQ(readDrawnLine(box.drawn, home->at.y()), path);
    }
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
