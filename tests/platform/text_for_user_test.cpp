#include "platform/AppPaths.h"
#include "platform/Desktop.h"

#include <QGuiApplication>
#include <QTextLayout>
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
