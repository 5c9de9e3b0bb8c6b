// The full-screen book viewer and the two books' lists of titles are windows of their own: the lists
// open in front of the viewer, a click on the viewer brings it in front of them and it covers them,
// and the viewer's first two buttons bring each list back in front. Minimising a list leaves the
// viewer and the other list as they were. Without a window manager the program brings the clicked
// viewer in front itself. What stands in front is read from the screen.
#include "DesktopFixture.h"
#include "ViewerPlaces.h"

#include <utility>

namespace {

using platform::px;
using testsupport::XDesktop;
using testsupport::XPaint;
using testsupport::XWindow;

class ReadingWindows : public DesktopTest, public ::testing::WithParamInterface<const char*> {
protected:
    bool bare() const { return QLatin1String(GetParam()) == QLatin1String("none"); }

    // The window shows whole on the screen: nothing stands over it, and the screen shows its pixels.
    bool inFront(unsigned long id)
    {
        return XDesktop::waitUntil([&] {
            const XPaint p = desk.paint(id);
            return p.pixels > 0 && p.covered == 0 && p.differing == 0;
        });
    }
    // The viewer stands over the list wherever the two meet (all of the list where the viewer fills
    // the screen), and the screen shows the viewer there.
    bool viewerCovers(unsigned long viewer, unsigned long list)
    {
        return XDesktop::waitUntil([&] {
            const QRect meet = desk.window(list).client & desk.window(viewer).frame;
            const XPaint under = desk.paint(list);
            return !meet.isEmpty() && under.covered >= meet.width() * meet.height() && desk.paint(viewer).differing == 0;
        });
    }
    // What the list's inside shows of itself on the screen, for a failure message.
    std::string seen(unsigned long id)
    {
        const XPaint p = desk.paint(id);
        return std::to_string(p.pixels) + " pixels, " + std::to_string(p.covered) + " covered, "
            + std::to_string(p.differing) + " of the others not its own";
    }

    // The program's windows that came since `before`, once shown (and framed, under a window manager);
    // `count` of them, or fewer when they did not come.
    QList<XWindow> cameSince(const QSet<unsigned long>& before, int count)
    {
        QList<XWindow> found;
        desk.waitWhileRunning([&] {
            found.clear();
            for (const XWindow& w : desk.windows()) {
                if (!before.contains(w.id) && w.viewable && (w.framed || bare()))
                    found.append(w);
            }
            return found.size() >= count;
        });
        return found;
    }

    // A click on the viewer's text above where the lists stand.
    void clickText(const XWindow& viewer) { clickAt(viewer, QPoint(viewer.client.width() / 2, px(1500) / 2)); }
    void clickButton(const XWindow& viewer, viewerplaces::Button b)
    {
        clickAt(viewer, viewerplaces::button(viewer.client, 1, b).center() - viewer.client.topLeft());
    }
};

TEST_P(ReadingWindows, AClickedViewerCoversTheListsAndItsButtonsBringThemBack)
{
    START_DESKTOP(QSize(1280, 800), {}, QString::fromLatin1(GetParam()));
    ASSERT_TRUE(startProgram()) << desk.report();
    clickUnfold();
    ASSERT_TRUE(waitStripHeight(px(2625)));
    QSet<unsigned long> before = ids();
    clickStrip(stripplaces::Books);
    const QList<XWindow> opened = cameSince(before, 2);
    ASSERT_EQ(opened.size(), 2) << "the viewer and the book's list";
    // The list is named after the category it shows, the viewer after the title. The list shows with
    // the book's name first and takes the category's once its titles are loaded.
    XWindow list;
    XWindow viewer;
    const bool named = desk.waitWhileRunning([&] {
        list = desk.window(opened[0].id);
        viewer = desk.window(opened[1].id);
        if (viewer.title.trimmed() == QStringLiteral("جميع العناوين"))
            std::swap(list, viewer);
        return list.title.trimmed() == QStringLiteral("جميع العناوين");
    });
    ASSERT_TRUE(named) << "the windows are titled \"" << list.title.trimmed().toStdString() << "\" and \""
                       << viewer.title.trimmed().toStdString() << "\"";
    EXPECT_TRUE(inFront(list.id)) << "the list did not open in front of the viewer: " << seen(list.id);

    clickText(viewer);
    EXPECT_TRUE(viewerCovers(viewer.id, list.id)) << "the clicked viewer left the list over it: " << seen(list.id);

    // The Sahifa's list opens from the viewer's second button, in front.
    before = ids();
    clickButton(viewer, viewerplaces::Sahifa);
    const QList<XWindow> sahifaOpened = cameSince(before, 1);
    ASSERT_EQ(sahifaOpened.size(), 1) << "the Sahifa's list";
    const XWindow sahifa = sahifaOpened.first();
    EXPECT_TRUE(inFront(sahifa.id)) << "the Sahifa's list did not open in front: " << seen(sahifa.id);

    clickText(viewer);
    EXPECT_TRUE(viewerCovers(viewer.id, list.id)) << seen(list.id);
    EXPECT_TRUE(viewerCovers(viewer.id, sahifa.id)) << seen(sahifa.id);

    clickButton(viewer, viewerplaces::FirstBook);
    EXPECT_TRUE(inFront(list.id)) << "the first button did not bring the list back: " << seen(list.id);
    clickText(viewer);
    clickButton(viewer, viewerplaces::Sahifa);
    EXPECT_TRUE(inFront(sahifa.id)) << "the second button did not bring the Sahifa back: " << seen(sahifa.id);

    if (!bare()) {
        // Each list is minimised alone, and comes back from its button in front.
        struct Minimised {
            const XWindow& list;
            const XWindow& other;
            viewerplaces::Button button;
        };
        for (const Minimised& m : { Minimised { list, sahifa, viewerplaces::FirstBook },
                                    Minimised { sahifa, list, viewerplaces::Sahifa } }) {
            SCOPED_TRACE(m.list.title.trimmed().toStdString());
            ASSERT_TRUE(desk.minimize(m.list.id));
            EXPECT_TRUE(XDesktop::waitUntil([&] { return !desk.window(m.list.id).viewable; })) << "the list stayed";
            // Whatever the manager does meanwhile, the others stand as they were.
            QThread::msleep(300);
            const XWindow v = desk.window(viewer.id);
            EXPECT_TRUE(v.viewable && !v.hasState("_NET_WM_STATE_HIDDEN")) << "the viewer went with the list";
            EXPECT_TRUE(desk.window(m.other.id).viewable) << "the other list went with it";
            clickButton(viewer, m.button);
            EXPECT_TRUE(inFront(m.list.id)) << "the button did not bring the list back: " << seen(m.list.id);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Managers, ReadingWindows, ::testing::Values("openbox", "icewm", "none"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

} // namespace
