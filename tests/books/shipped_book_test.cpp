/*
 * Checks the book file the build places beside the test binary, both as bytes read through modTips
 * and as the book windows load it. The first test walks the raw bytes for line ends and
 * round-trips them through the Windows-1256 codec. It then splits the text once at each book's
 * marker and checks every listed title and body. The fixture tests copy the file to bookPath()
 * before calling frmMafatih::instance(), so the windows show the shipped content. They then step
 * through each category, or open the book five times and compare each row list with the first.
 */
#include "BookWindowsFixture.h"

#include "books/modTips.h"
#include "toolkit/FindInList.h"

#include <QFile>
#include <algorithm>
#include <cstdio>

namespace {
QString shippedBook() { return testsupport::binDir() + "/Mafateh.txt"; }
} // namespace

TEST(ShippedBook, IsWindows1256WithCrLfAndHoldsBothBooks)
{
    const QByteArray bytes = testsupport::readBytes(shippedBook());
    ASSERT_FALSE(bytes.isEmpty()) << "the build writes " << shippedBook().toStdString();
    // Together the two checks allow only CR LF pairs: "a\r\nb" passes, while "a\nb" fails at byte
    // 1 and "a\rb" fails at byte 1.
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n') {
            ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << "lone LF at byte " << i;
        }
        if (bytes[i] == '\r') {
            ASSERT_TRUE(i + 1 < bytes.size() && bytes[i + 1] == '\n') << "lone CR at byte " << i;
        }
    }
    const QString text = platform::decode1256(bytes);
    // Encoding the decoded text must give back the same bytes, so decoding dropped or replaced no
    // byte.
    EXPECT_EQ(platform::encode1256(text), bytes) << "every byte stands for one character of the code page";
    // It reads as Windows-1256, as it always did: its Arabic is no valid UTF-8.
    EXPECT_EQ(modTips::ReadTextFile(shippedBook()), std::optional<QString>(text));

    // Each list splits at one marker only, and ListTitles gives row indexes into the list it was
    // handed, so tips.at() and shf.at() must each use their own list.
    const QStringList tips = modTips::SplitAtMarker(text, modTips::TipMarker);
    const QStringList shf = modTips::SplitAtMarker(text, modTips::SHFMarker);
    const auto tipRows = modTips::ListTitles(tips);
    const auto shfRows = modTips::ListTitles(shf);
    EXPECT_GE(tipRows.size(), 37);
    EXPECT_GE(shfRows.size(), 5);
    // Every entry has a title line and a body, and no title is listed twice.
    QStringList titles;
    for (const auto& r : tipRows) {
        const QString& piece = tips.at(r.piece);
        EXPECT_TRUE(piece.contains("\r\n")) << r.title.toStdString();
        EXPECT_EQ(r.title, piece.left(piece.indexOf("\r\n"))) << "the title is the line before the first CR LF";
        EXPECT_FALSE(r.title.trimmed().isEmpty());
        EXPECT_FALSE(modTips::GetEntryBody(piece).trimmed().isEmpty()) << r.title.toStdString();
        // What the reader is shown holds no marker of either book.
        const QString shown = modTips::GetEntryBody(piece, modTips::SHFMarker);
        EXPECT_FALSE(shown.contains(modTips::SHFMarker) || shown.contains(modTips::TipMarker)) << r.title.toStdString();
        EXPECT_FALSE(shown.trimmed().isEmpty()) << r.title.toStdString();
        EXPECT_FALSE(titles.contains(r.title)) << r.title.toStdString();
        titles << r.title;
    }
    for (const auto& r : shfRows) {
        EXPECT_FALSE(r.title.trimmed().isEmpty());
        EXPECT_FALSE(modTips::GetEntryBody(shf.at(r.piece)).trimmed().isEmpty()) << r.title.toStdString();
    }
    std::printf("supplication book entries: %lld, Sahifa entries: %lld\n", static_cast<long long>(tipRows.size()),
                static_cast<long long>(shfRows.size()));
}

TEST_F(BookWindows, ShippedBookFillsEveryCategory)
{
    // The copy must be in place before instance() is called, or the window would list another
    // file's titles.
    testsupport::writeBytes(bookPath(), testsupport::readBytes(shippedBook()));
    frmMafatih* w = frmMafatih::instance();
    ASSERT_GT(w->lisTemp->count(), 0);
    EXPECT_EQ(w->List1->count(), w->lisTemp->count()) << "the first category lists every title";

    for (int row = 0; row < w->listTitle->count(); ++row) {
        // Selecting a category refills List1, and the checks below expect the viewer to show that
        // list's first row.
        w->listTitle->setListIndex(row);
        const QString caption = w->listTitle->item(row)->text();
        std::printf("category %2d %-45s %d\n", row + 1, caption.toUtf8().constData(), w->List1->count());
        EXPECT_GT(w->List1->count(), 0) << "category " << row + 1 << " " << caption.toStdString();
        // The row shown is the one selected, with its own body.
        if (w->List1->count() > 0) {
            EXPECT_EQ(frmShow::instance()->windowTitle(), w->List1->item(0)->text());
            EXPECT_FALSE(viewerText().trimmed().isEmpty());
        }
    }

    // Command2 on the viewer opens the Sahifa window, whose title is expected to be its entry
    // count.
    frmShow::instance()->Command2->click();
    frmSahifa* s = frmSahifa::loaded();
    ASSERT_NE(s, nullptr);
    EXPECT_GT(s->List1->count(), 0);
    EXPECT_EQ(s->windowTitle(), QString::number(s->List1->count()));
}

// How long the opening takes is measured by make bench; here the shipped book is opened again and
// again, as a user closing and reopening it would, and each opening shows the same entries.
TEST_F(BookWindows, ReopeningTheSupplicationBookShowsTheSameEntries)
{
    testsupport::writeBytes(bookPath(), testsupport::readBytes(shippedBook()));
    QStringList first;
    for (int i = 0; i < 5; ++i) {
        frmMafatih* book = frmMafatih::instance();
        // Lets posted events run before the viewer window is looked up.
        QCoreApplication::processEvents();
        ASSERT_NE(frmShow::loaded(), nullptr) << "opening " << i;
        QStringList rows;
        for (int r = 0; r < book->List1->count(); ++r)
            rows << book->List1->item(r)->text();
        ASSERT_FALSE(rows.isEmpty()) << "opening " << i;
        if (i == 0)
            first = rows;
        else
            EXPECT_EQ(rows, first) << "opening " << i;
        frmShow::loaded()->close();
        // Delivers the deferred deletions queued by closing, so they run before the next opening.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
